#pragma once

#include <functional>

namespace vendrisk {

// Root of every class whose instances are passed as an event's Sender.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Event kinds shared by several components.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

}  // namespace vendrisk

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/dialogs.h"
#include "window/main_window.h"

namespace vendrisk {

// A fresh main window per test, built from the stored layout and shown, with every message box
// answered and recorded instead of waiting for a person.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHook([this](const std::string& text) { messages.push_back(text); });
        window_ = std::make_unique<TForm1>(nullptr);
        Form1 = window_.get();
        Form1->Show();
    }

    void TearDown() override {
        Form1 = nullptr;
        window_.reset();
        SetMessageBoxHook(nullptr);
    }

    TForm1& form() { return *window_; }

    // What the list box holds, first to last.
    std::vector<std::string> ListItems() {
        std::vector<std::string> items;
        for (int i = 0; i < form().ListBox1->Count(); ++i) {
            items.emplace_back(form().ListBox1->Item(i));
        }
        return items;
    }

    // Fills the list box and selects the entries at `selected`.
    void SetList(std::vector<std::string> items, const std::vector<int>& selected) {
        form().ListBox1->AssignItems(std::move(items));
        for (int index : selected) {
            form().ListBox1->SetSelected(index, true);
        }
    }

    // The indices of the selected entries, first to last.
    std::vector<int> SelectedIndices() {
        std::vector<int> indices;
        for (int i = 0; i < form().ListBox1->Count(); ++i) {
            if (form().ListBox1->Selected(i)) {
                indices.push_back(i);
            }
        }
        return indices;
    }

    std::vector<std::string> messages;

private:
    std::unique_ptr<TForm1> window_;
};

}  // namespace vendrisk

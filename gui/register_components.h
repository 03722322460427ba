#pragma once

namespace vendrisk {

// Puts the layer's component classes (TGroupBox, TEdit, TButton, TListBox, TProgressBar, TPanel,
// TPopupMenu, TMenuItem, TMainMenu) into the class registry that stored layouts are built
// through. TApplication's constructor calls it; calling it again does no harm.
void RegisterGuiComponents();

}  // namespace vendrisk

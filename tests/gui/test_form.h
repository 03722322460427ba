/*
 * Builds test forms from the text layout format. TTestForm parses a layout string and reads it
 * into itself while it is constructed; an optional method table is passed along. Its Find template
 * looks up a named component of a given type. kWindowLayout is a full main-window layout with
 * edits, a button, a list box tied to a two-item popup menu, a progress bar, a hidden panel and an
 * empty main menu.
 */
#pragma once

#include <string_view>

#include "classes/component_reader.h"
#include "classes/form_text.h"
#include "gui/form.h"

namespace vendrisk::testing {

// A form built from a layout in the text form, the way a real form is built from its stream.
class TTestForm : public TForm {
public:
    // The layout is read in the constructor once TForm is built, so its components exist when
    // construction returns; methods goes to ReadRootComponent with the parsed text.
    explicit TTestForm(std::string_view layout, const TMethodTable& methods = {},
                       TComponent* owner = nullptr)
        : TForm(owner) {
        ReadRootComponent(*this, ParseFormText(layout), methods);
    }
    // Matches the type named on a layout's root line, as in "object F: TTestForm".
    std::string_view ClassName() const override { return "TTestForm"; }

    // Gives nullptr both when no component has the name and when it has another type, since
    // dynamic_cast on a pointer yields null in either case.
    template <typename Component>
    Component* Find(std::string_view name) const {
        return dynamic_cast<Component*>(FindComponent(name));
    }
};

// The main window's geometry: frames, fields, list, bar and panel with their anchors.
inline constexpr std::string_view kWindowLayout = R"(
object Form1: TTestForm
  Left = 345
  Top = 230
  Width = 569
  Height = 357
  Caption = 'Vendrisk'
  ClientWidth = 569
  ClientHeight = 357
  Menu = MainMenu1
  Position = poDesigned
  LCLVersion = '0.9.26.2'
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 569
    Height = 48
    Anchors = [akTop, akLeft, akRight]
    Caption = 'URL to Scan'
    ClientWidth = 565
    ClientHeight = 30
    TabOrder = 0
    object Edit1: TEdit
      Left = 6
      Top = 0
      Width = 552
      Height = 23
      Anchors = [akTop, akLeft, akRight]
      TabOrder = 0
      Text = 'http://example.com'
    end
  end
  object ProgressBar1: TProgressBar
    Left = 0
    Top = 345
    Width = 569
    Height = 12
    Anchors = [akLeft, akRight, akBottom]
    Max = 100
    Orientation = pbHorizontal
    TabOrder = 1
  end
  object GroupBox2: TGroupBox
    Left = 0
    Top = 40
    Width = 569
    Height = 72
    Anchors = [akTop, akLeft, akRight]
    Caption = 'Keywords (seperate with , (commas)'
    ClientWidth = 565
    ClientHeight = 54
    TabOrder = 2
    object Edit2: TEdit
      Left = 6
      Top = 0
      Width = 552
      Height = 23
      Anchors = [akTop, akLeft, akRight]
      TabOrder = 0
    end
    object Button1: TButton
      Left = 478
      Top = 24
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'Go!'
      Default = False
      Cancel = False
      TabOrder = 1
    end
  end
  object ListBox1: TListBox
    Left = 0
    Top = 112
    Width = 569
    Height = 234
    Anchors = [akTop, akLeft, akRight, akBottom]
    ExtendedSelect = True
    MultiSelect = True
    PopupMenu = PopupMenu1
    Sorted = False
    TabOrder = 3
  end
  object Panel1: TPanel
    Left = 56
    Top = 168
    Width = 456
    Height = 40
    Anchors = [akLeft, akRight]
    BevelOuter = bvRaised
    Caption = 'Downloading'
    TabOrder = 4
    Visible = False
  end
  object PopupMenu1: TPopupMenu
    Left = 200
    Top = 200
    object MenuItem1: TMenuItem
      Caption = 'D&ownload'
    end
    object MenuItem2: TMenuItem
      Caption = '&Delete From List'
    end
  end
  object MainMenu1: TMainMenu
    Left = 240
    Top = 200
  end
end
)";

}  // namespace vendrisk::testing

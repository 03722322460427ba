#pragma once

#include <string>
#include <string_view>

#include "classes/stored_object.h"

namespace vendrisk {

// The text form of a stored object, kept in the repository and compiled into the binary stream:
//
//   object Form1: TForm1
//     Left = 345
//     Caption = 'Vendrisk'                  strings in quotes, '' for a quote, #NNN for a byte
//     Anchors = [akTop, akLeft, akRight]    sets
//     Request.Accept = 'text/html, */*'     nested properties by dotted name
//     OnClick = Button1Click                identifiers
//     AllowCookies = True                   booleans (True, False)
//     object GroupBox1: TGroupBox           child objects, after the properties
//     end
//   end
//
// Integers are decimal, possibly negative. A string may be split into pieces joined by "+"
// ('abc' + 'def'), and pieces written side by side join too ('a'#13#10'b').

// Parses the text form. Raises EReadError with the line number for anything else.
TStoredObject ParseFormText(std::string_view text);

// The text form of a stored object, two spaces of indentation a level, one property a line.
// Strings show printable ASCII and valid UTF-8 as is and every other byte as #NNN, so the text
// parses back to the same bytes. Raises EWriteError for names the text form cannot spell.
std::string FormTextOf(const TStoredObject& root);

}  // namespace vendrisk

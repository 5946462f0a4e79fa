#pragma once
// The stored-layout reader. A layout is UTF-8 text:
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     Font.Height = -16
//     Font.Style = []
//     OnShow = FormShow
//     object Button1: TButton
//       Left = 176
//     end
//     object ClientDataSet1: TClientDataSet
//       IndexDefs = <
//         item
//           Name = 'ClientDataSet1Index1'
//         end>
//     end
//   end
//
// Values: integers, 'quoted text' ('' for a quote), identifiers, True and
// False, sets [a, b], collections <item ... end ...>. Text is converted to
// code page 950. An object's properties come before the objects inside it.

#include <string_view>

#include "components/TComponent.h"

namespace components {

// Reads `layout` into `root`, whose class must be the stored root class and
// registered. Creates each stored object (owned by `root`) in stored order,
// names it, places a visual one on the object it is stored in, stores it in
// the root's published field of that name, applies its properties in stored
// order (events bind the root's published methods by name); then resolves
// references to components by name, and calls Loaded() on every created
// object in creation order and on `root` last.
// Throws EParserError, EClassNotFound or EReadError with the line or the
// object and property at fault; exceptions of the setters pass unchanged.
// Objects created before a failure stay owned by `root`.
void ReadComponent(TComponent& root, std::string_view layout);

}  // namespace components

/*
 * Registers the visual classes with the setters that apply stored property values to them.
 * TControl carries the shared part: parenting, position, alignment, tab order, state and font. The
 * form, button and panel add their own properties and events. Values arrive as PropertyValue and
 * are converted in each lambda before the setter sees them.
 */
#include "RegisterClasses.h"
#include "ui/TButton.h"
#include "ui/TForm.h"
#include "ui/TPanel.h"

namespace ui::registration {

using components::ClassRegistration;
using components::PropertyValue;
using components::TNotifyEvent;

void RegisterControls() {
  // Kept in a named variable because AddFontProperties needs the same registration again after the
  // chain below.
  ClassRegistration<TControl> control("TControl", "TComponent");
  control
      .Parented([](TControl& c, components::TComponent& parent) {
        // The test is on the parent's C++ type, not on the base name it was registered with. A
        // parent that is not a TWinControl raises EReadError, naming the control and the parent,
        // before SetParent is reached.
        auto* container = dynamic_cast<TWinControl*>(&parent);
        if (container == nullptr) {
          throw components::EReadError(core::Format(components::messages::kNoParentWindow,
                                                    c.Name().c_str(), parent.Name().c_str()));
        }
        c.SetParent(container);
      })
      .Property("Left", [](TControl& c, const PropertyValue& v) { c.SetLeft(v.AsInteger()); })
      .Property("Top", [](TControl& c, const PropertyValue& v) { c.SetTop(v.AsInteger()); })
      .Property("Width", [](TControl& c, const PropertyValue& v) { c.SetWidth(v.AsInteger(0)); })
      .Property("Height", [](TControl& c, const PropertyValue& v) { c.SetHeight(v.AsInteger(0)); })
      .Property("Align",
                [](TControl& c, const PropertyValue& v) {
                  // Only these spellings are mapped, so a new TAlign value has to be added here
                  // before a stored layout can use it.
                  c.SetAlign(v.AsEnum<TAlign>({{"alNone", TAlign::alNone},
                                               {"alTop", TAlign::alTop},
                                               {"alBottom", TAlign::alBottom},
                                               {"alLeft", TAlign::alLeft},
                                               {"alRight", TAlign::alRight},
                                               {"alClient", TAlign::alClient}}));
                })
      .Property("TabOrder",
                [](TControl& c, const PropertyValue& v) { c.SetTabOrder(v.AsInteger(-1)); })
      .Property("TabStop", [](TControl& c, const PropertyValue& v) { c.SetTabStop(v.AsBoolean()); })
      .Property("Visible", [](TControl& c, const PropertyValue& v) { c.SetVisible(v.AsBoolean()); })
      .Property("Enabled", [](TControl& c, const PropertyValue& v) { c.SetEnabled(v.AsBoolean()); })
      .Property("Hint", [](TControl& c, const PropertyValue& v) { c.SetHint(v.AsString()); })
      .Property("ParentFont", [](TControl& c, const PropertyValue& v) {
        // The flag is set before FontChanged, so the control reacts with the new setting already
        // in place.
        c.SetParentFont(v.AsBoolean());
        c.FontChanged();
      });
  AddFontProperties(
      control, "Font", [](TControl& c) -> TFont& { return c.Font(); },
      [](TControl& c) {
        // Storing any part of the font also turns ParentFont off. The order of the stored
        // properties therefore matters: Font.Height followed by ParentFont = True leaves the flag
        // on, while the reverse order leaves it off.
        c.SetParentFont(false);
        c.FontChanged();
      });

  // Adds no properties of its own; it is registered so that TForm can name it as its base.
  ClassRegistration<TWinControl>("TWinControl", "TControl");

  // Color goes through ColorValue, so a form takes either a number or a colour name. The OnShow
  // handler is received by value and moved into the form.
  ClassRegistration<TForm>("TForm", "TWinControl")
      .Property("Caption", [](TForm& f, const PropertyValue& v) { f.SetCaption(v.AsString()); })
      .Property("Color", [](TForm& f, const PropertyValue& v) { f.SetColor(ColorValue(v)); })
      .Property("OldCreateOrder",
                [](TForm& f, const PropertyValue& v) { f.SetOldCreateOrder(v.AsBoolean()); })
      .Property("PixelsPerInch",
                [](TForm& f, const PropertyValue& v) { f.SetPixelsPerInch(v.AsInteger(1)); })
      .Property("TextHeight",
                [](TForm& f, const PropertyValue& v) { f.SetTextHeight(v.AsInteger(1)); })
      .Property("Scaled", [](TForm& f, const PropertyValue& v) { f.SetScaled(v.AsBoolean()); })
      .Event("OnShow", [](TForm& f, TNotifyEvent e) { f.SetOnShow(std::move(e)); });

  // The button and the panel name TControl as their base, not TWinControl, so their registrations
  // add only what TControl's lacks.
  ClassRegistration<TButton>("TButton", "TControl")
      .Property("Caption", [](TButton& b, const PropertyValue& v) { b.SetCaption(v.AsString()); })
      .Event("OnClick", [](TButton& b, TNotifyEvent e) { b.SetOnClick(std::move(e)); });

  ClassRegistration<TPanel>("TPanel", "TControl")
      .Property("Caption", [](TPanel& p, const PropertyValue& v) { p.SetCaption(v.AsString()); });
}

}  // namespace ui::registration

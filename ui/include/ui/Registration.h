#pragma once
// Registers with the stored-layout reader every class a form layout may
// hold: the controls, the browsing controls and the dataset classes, with
// their property tables. Safe to call more than once.

namespace ui {

void RegisterComponentClasses();

}  // namespace ui

#pragma once
// The program's own words for screen readers in the user's language: the
// translation beside the program ("cdstimer_zh_TW.qm"), picked by the
// locale. The window's captions and texts are not translated.

#include <QLocale>
#include <QString>

namespace ui {

// Installs the translation for `locale` found in `folder`, in place of the
// one installed before; false, and the English source texts in force, when
// there is none for that locale.
bool InstallTranslation(const QLocale& locale, const QString& folder);

// The translation for the user's locale, from the program's folder.
void InstallUserTranslation();

}  // namespace ui

#pragma once
// What this layer says to screen readers, written once. Sentences are
// parted by full stops and commas: speech spells out colons and semicolons. Each text is the
// English source of a translation (translations/cdstimer_*.ts); Spoken()
// gives it in the user's language, picked by the locale at start. The
// window's own texts (captions, the status panel's text, the boxes' texts)
// are not among them: they stay as they are in every locale.

#include <QCoreApplication>
#include <QString>

namespace ui {

// The one translation context of the program's texts.
#define CDS_SPOKEN(text) QT_TRANSLATE_NOOP("cdstimer", text)

namespace spoken {

// The grid.
inline constexpr const char* kTableName = CDS_SPOKEN("Records");
inline constexpr const char* kCellsDescription = CDS_SPOKEN(
    "Tab and Shift+Tab move between cells. Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes back.");
inline constexpr const char* kEmptyDescription =
    CDS_SPOKEN("No records. Insert adds one. Ctrl+Tab leaves the table, Ctrl+Shift+Tab goes back.");
inline constexpr const char* kNoColumnsDescription =
    CDS_SPOKEN("No columns, every field of the dataset is hidden. Tab leaves the table.");
// %1 and %2 are the two buttons' captions.
inline constexpr const char* kClosedDescription =
    CDS_SPOKEN("No records, the dataset is closed. Press %1 or %2.");
inline constexpr const char* kRowNumber = CDS_SPOKEN("row %1");
// %1 is the column's title.
inline constexpr const char* kColumnName = CDS_SPOKEN("column %1");
inline constexpr const char* kEditing = CDS_SPOKEN("editing");
inline constexpr const char* kRecordInserted = CDS_SPOKEN("record inserted");
inline constexpr const char* kInsertCancelled = CDS_SPOKEN("insert cancelled");
inline constexpr const char* kRecordDeleted = CDS_SPOKEN("record deleted");

// The open time, as speech should say it: %1 is the figure (SpokenOpenTime).
inline constexpr const char* kOpenTime = CDS_SPOKEN("open time %1 seconds");
// The figure's decimal point as a word: speech splits the number at the
// sign and then drops it or says "dot".
inline constexpr const char* kDecimalPoint = CDS_SPOKEN("point");

}  // namespace spoken

inline QString Spoken(const char* text) { return QCoreApplication::translate("cdstimer", text); }

}  // namespace ui

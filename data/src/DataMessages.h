#pragma once
// Every text the dataset layer raises, written once. Dataset messages are
// shown with the dataset's name in front (core::ComponentMessage); field
// messages name the field and carry no prefix.

namespace data::messages {

// Dataset messages, component-prefixed.
inline constexpr const char* kMissingDataPacket = "Missing data provider or data packet";
inline constexpr const char* kFieldNotFound = "Field '%s' not found";
inline constexpr const char* kModificationsNotAllowed = "Modifications are not allowed";
inline constexpr const char* kInsertsNotAllowed = "Inserts are not allowed";
inline constexpr const char* kDeletesNotAllowed = "Deletes are not allowed";
inline constexpr const char* kNotWholeRecords = "The values given are not whole records";
inline constexpr const char* kApplyBeforeRefresh = "Must apply updates before refreshing data";
inline constexpr const char* kDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* kDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* kDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* kDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* kNoFieldDefs = "Field definitions are needed to create a dataset";
inline constexpr const char* kIndexNotFound = "Index '%s' not found";

// Engine loading and object creation, without prefix.
inline constexpr const char* kErrorLoadingEngine = "Error loading MIDAS.DLL";
// Upper-case hex digits, as the system writes its status codes.
inline constexpr const char* kOleError = "OLE error %.8x";
// An engine call failed without giving a text of its own.
inline constexpr const char* kEngineFailed = "Dataset engine call failed (status %d)";

// Field messages, without prefix.
inline constexpr const char* kInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* kInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* kInvalidBoolean = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* kInvalidDate = "'%s' is not a valid date";
inline constexpr const char* kInvalidTime = "'%s' is not a valid time";
inline constexpr const char* kInvalidDateTime = "'%s' is not a valid date and time";
inline constexpr const char* kInvalidWideText = "'%s' cannot be stored in field '%s'";
inline constexpr const char* kFieldRange =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr const char* kFieldRequired = "Field '%s' must have a value";
inline constexpr const char* kFieldReadOnly = "Field '%s' cannot be modified";

}  // namespace data::messages

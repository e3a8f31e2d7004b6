#pragma once

#include <string_view>

// The texts the drawing's host shows, in UTF-8.
namespace cadview::texts {

// Export messages: the file name, a carriage return, then these.
inline constexpr std::string_view Saved = "Kaydedildi";
inline constexpr std::string_view NotSaved = "Kaydedilemedi: ";
inline constexpr std::string_view NothingToSave = "Kaydedilecek veri yok!";
inline constexpr std::string_view CadCaption = "QMX";
inline constexpr std::string_view DwgCaption = "DWG";
inline constexpr std::string_view DxfCaption = "DXF";
inline constexpr std::string_view WarningCaption = "Uyarı";

// Reasons of a failed export, behind NotSaved.
inline constexpr std::string_view KitDidNotWrite = "çizim yazılamadı";
inline constexpr std::string_view ArchiveNotOpened = "arşiv açılamadı";
inline constexpr std::string_view ArchiveNotWritten = "arşiv yazılamadı";
inline constexpr std::string_view ArchiveWithoutDrawing = "arşivde doc.vec yok";
inline constexpr std::string_view DrawingNotRead = "çizim dosyası okunamadı";
inline constexpr std::string_view CopyFailed = "dosya yazılamadı";
inline constexpr std::string_view NoTempFolder = "geçici klasör hazırlanamadı";
// A coordinate the drawing cannot hold; the value's text fills the placeholder.
inline constexpr std::string_view OutOfRange = "\"%s\" değeri çizim için çok büyük";
// The same met reading a file: the file, the number of its line, the value.
inline constexpr std::string_view OutOfRangeAt
    = "\"%s\" dosyasının %s. satırındaki \"%s\" değeri çizim için çok büyük; çizim yazılmadı";

// The caption of the drawing's separate window.
inline constexpr std::string_view SeparateWindowTitle = "M47Format - Çizim";

// The kit's menu 3.
inline constexpr std::string_view MenuWholeView = "Genel Görünüm";
inline constexpr std::string_view MenuZoomWindow = "Pencere Büyüt";
inline constexpr std::string_view MenuSeparator = "-";
inline constexpr std::string_view MenuDistance = "Mesafe";
inline constexpr std::string_view MenuArea = "Alan";

} // namespace cadview::texts

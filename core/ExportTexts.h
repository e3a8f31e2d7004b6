#pragma once

#include <string_view>

// Texts of the point exports and the stakeout list: messages in UTF-8 ('%s' and '%d' filled by
// fillMessage), headings written into files in UTF-8 and turned into cp1254 where they are written.
namespace core::msg {

// A point name the chosen kind cannot hold: the name, the kind, what the kind allows.
inline constexpr std::string_view NameDoesNotFit
    = "\"%s\" nokta adı %s dosyasına yazılamaz: %s. Dosya yazılmadı; adları kısaltmayı seçebilirsiniz";
// A code the chosen kind cannot hold: the point, the code, the kind, what the kind allows.
inline constexpr std::string_view CodeDoesNotFit
    = "\"%s\" noktasının \"%s\" kodu %s dosyasına yazılamaz: %s. Dosya yazılmadı";
// A coordinate too long for its field: the point, Y, X or Z, the value, the kind, the field's width.
inline constexpr std::string_view ValueDoesNotFit
    = "\"%s\" noktasının %s değeri (%s) %s alanına sığmıyor: en çok %d hane. Dosya yazılmadı";
inline constexpr std::string_view ValueDoesNotFitGsi8
    = "\"%s\" noktasının %s değeri (%s) GSI-8 alanına sığmıyor: en çok 8 hane. Dosya yazılmadı; GSI-16 seçin";
inline constexpr std::string_view BadCsvSeparator = "\"%s\" CSV ayırıcısı olamaz";
inline constexpr std::string_view CsvSeparatorIsDecimal = "CSV ayırıcısı ile ondalık işareti aynı olamaz";
inline constexpr std::string_view BadCsvColumns
    = "\"%s\" CSV sütunları olamaz: ad, y, x, z ve kod virgülle, her biri bir kez";
inline constexpr std::string_view CsvNoColumns = "CSV dosyası için en az bir sütun seçin";

inline constexpr std::string_view StationNotFound = "\"%s\" istasyon noktası listede yok";
inline constexpr std::string_view BacksightNotFound = "\"%s\" geri görüş noktası listede yok";
inline constexpr std::string_view StationIsBacksight = "İstasyon ve geri görüş aynı nokta olamaz";
inline constexpr std::string_view StationOnBacksight
    = "\"%s\" istasyonu ile \"%s\" geri görüş noktası aynı yerde; geri görüş yönü bulunamıyor";

// What each kind allows in a point name.
inline constexpr std::string_view GsiNameRule16
    = "en çok 16 karakter; Türkçe harf, boşluk, +, - ve \" olmadan; 0 ile başlamadan";
inline constexpr std::string_view GsiNameRule8
    = "en çok 8 karakter; Türkçe harf, boşluk, +, - ve \" olmadan; 0 ile başlamadan";
inline constexpr std::string_view SdrNameRule = "en çok 14 karakter; Türkçe harf ve boşluk olmadan";
inline constexpr std::string_view SdrCodeRule = "en çok 16 karakter";
inline constexpr std::string_view NikonNameRule = "en çok 12 karakter; Türkçe harf, boşluk ve virgül olmadan";
inline constexpr std::string_view NikonCodeRule = "en çok 12 karakter; virgül olmadan";
inline constexpr std::string_view CommaTextRule = "virgül olmadan";
inline constexpr std::string_view ControlRule = "denetim karakteri olmadan";

// Headings of the files (UTF-8 here).
inline constexpr std::string_view RenamedHeading = "Eski ad\tYeni ad";
inline constexpr std::string_view CsvName = "Nokta";
inline constexpr std::string_view CsvCode = "Kod";
inline constexpr std::string_view StakeoutTitle = "APLİKASYON LİSTESİ";
inline constexpr std::string_view StakeoutStation = "İstasyon: %s   Geri görüş: %s   Geri görüş uzaklığı: %s m";
inline constexpr std::string_view StakeoutPoint = "Nokta";
inline constexpr std::string_view StakeoutAngle = "Yatay açı (grad)";
inline constexpr std::string_view StakeoutDistance = "Yatay uzaklık (m)";
inline constexpr std::string_view StakeoutHeight = "Yükseklik farkı (m)";

} // namespace core::msg

#pragma once

// What the view says to the user, in UTF-8. Numbers are put in with QString::arg.
namespace cadkit::texts {

inline constexpr char WindowFirst[] = "Pencere: ilk köşeyi seçin ya da pencereyi sürükleyin  (Esc: vazgeç)";
inline constexpr char WindowSecond[] = "Pencere: karşı köşeyi seçin  (Esc: vazgeç)";
inline constexpr char DistanceFirst[] = "Mesafe: birinci noktayı seçin  (Esc: vazgeç)";
inline constexpr char DistanceSecond[] = "Mesafe: ikinci noktayı seçin  (Esc: vazgeç)";
inline constexpr char AreaFirst[] = "Alan: birinci köşeyi seçin  (Esc: vazgeç)";
inline constexpr char AreaNext[]
    = "Alan: sonraki köşeyi seçin; bitirmek için çift tıklayın ya da Enter'a basın  (Esc: vazgeç)";
inline constexpr char AreaTooFew[] = "Alan: en az üç köşe gerekli; sonraki köşeyi seçin  (Esc: vazgeç)";
// %1: horizontal metres, %2: the grid bearing in grads (four decimals), %3 ΔY (easting) and %4 ΔX
// (northing) in metres with three decimals.
inline constexpr char DistanceResult[] = "Mesafe: %1 m  Açıklık: %2g  ΔY: %3  ΔX: %4";
// Added when both places are drawn points, whose heights are known: %1 ΔZ, %2 the slope distance.
inline constexpr char DistanceHeights[] = "  ΔZ: %1  Eğik: %2 m";
// %1: square metres, %2 hectares, %3 dönüm (1,000 m²), %4: the perimeter in metres.
inline constexpr char AreaResult[] = "Alan: %1 m²  %2 ha  %3 dönüm  Çevre: %4 m";
inline constexpr char AreaCrossing[] = "  Uyarı: kenarlar kesişiyor, alan geçersiz";
// A point: %1 its name, %2 Y (easting), %3 X (northing), %4 Z.
inline constexpr char PointInfo[] = "Nokta: %1  Y: %2  X: %3  Z: %4";
inline constexpr char PointNotFound[] = "Nokta bulunamadı: %1";
inline constexpr char FindTitle[] = "Nokta Bul";
inline constexpr char FindPrompt[] = "Nokta adı:";

// The view's own menu entries, after the kit menu's.
inline constexpr char MenuPrevious[] = "Önceki Görünüm";
inline constexpr char MenuFind[] = "Nokta Bul...";
inline constexpr char MenuNames[] = "Nokta Adları";
inline constexpr char MenuRays[] = "Işınlar";
inline constexpr char MenuPoints[] = "Noktalar";
inline constexpr char MenuNewWindow[] = "Ayrı Pencerede Aç";

} // namespace cadkit::texts

#pragma once

#include <QString>

class QSettings;

// The two list types the user chooses, kept in the settings as decimal text.
namespace m47 {

inline const QString CoordOrderKey = QStringLiteral("CoordOrder");
inline const QString AngleOrderKey = QStringLiteral("AngleOrder");
inline constexpr int CoordOrderCount = 3; // NCN, XYZ, NKT
inline constexpr int AngleOrderCount = 2; // YDE, YMK

// One stored choice. Text or a number holding a whole number from 0 to count - 1 gives that number;
// anything else (missing, not a whole number, out of range, another kind of value) gives 0.
int readChoice(const QSettings& settings, const QString& key, int count);

// The height of the point names in exported drawings, in metres, kept beside the two choices as
// decimal text with a point.
inline const QString NameHeightKey = QStringLiteral("NameHeight");
inline constexpr double DefaultNameHeight = 0.5;
inline constexpr double MinNameHeight = 0.05;
inline constexpr double MaxNameHeight = 100.0;
// The stored height; the default when it is missing or not a number in range.
double readNameHeight(const QSettings& settings);
// Stores the height and flushes it. Throws core::FormatError when the storage refuses the write.
void writeNameHeight(QSettings& settings, double metres);

// The column order of delimited text files last chosen ("ad,y,x,z,kod"), kept beside the two
// choices as text.
inline const QString ColumnsKey = QStringLiteral("ColumnOrder");
// The stored order; the default one when it is missing or not an order.
QString readColumns(const QSettings& settings);
// Stores the order and flushes it. Throws core::FormatError when the storage refuses the write.
void writeColumns(QSettings& settings, const QString& order);

// Stores both choices as decimal text and flushes them. Throws core::FormatError when the storage
// refuses the write.
void writeChoices(QSettings& settings, int coordOrder, int angleOrder);

} // namespace m47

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

// Stores both choices as decimal text and flushes them. Throws core::FormatError when the storage
// refuses the write.
void writeChoices(QSettings& settings, int coordOrder, int angleOrder);

} // namespace m47

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Every message box and file dialog of the program goes through this seam, so that tests answer
// them without real modal windows.
namespace m47 {

// The message box styles the program uses (buttons and icon).
enum class BoxStyle {
    OkWarning,
    OkCancelWarning,
    OkCancelQuestion,
    OkInformation,
    Ok,
    OkError,
};

// What ShowBox gives back: the button pressed.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

struct FileDialogRequest
{
    QString title;
    QString defaultSuffix;
    QString filter; // "Name|*.a;*.b|Name2|*.c" as pairs of name and patterns
    int filterIndex = 1;
    QString directory;
    QString fileName;
};

struct FileDialogAnswer
{
    QString path;
    int filterIndex = 1; // 1-based index of the filter showing when the dialog closed
};

// What the options dialog of a point file asks: the groups of choices the kind has.
struct PointFileRequest
{
    QString kind; // the kind as the dialog's title names it: "GSI-16"
    bool gsiUnit = false; // 1 mm or 1/10 mm
    bool topconOrder = false; // the column order of a Topcon-style line
    bool csv = false; // separator, decimal comma, Z, heading line, column order
};

// The choices of a point file, as the dialog leaves them; it starts on the choices of the last time.
struct PointFileChoices
{
    bool tenthMillimetre = false;
    QString topconOrder = QStringLiteral("PNEZD"); // PNEZD, PENZD, PNEZ or PENZ
    QChar csvSeparator = QLatin1Char(',');
    bool csvDecimalComma = false;
    bool csvWithZ = true;
    bool csvHeader = true;
    QString csvColumns = QStringLiteral("ad,y,x,z,kod"); // the column words, as m47conv takes them
    bool shortenNames = false; // names the kind cannot hold are shortened, not refused
    bool operator==(const PointFileChoices&) const = default;
};

// Makes a save dialog's answer agree with itself when the filter decides what is written: a name
// whose extension belongs to one of the filters takes that filter; a name with any other extension
// (or none) gets the extension of the chosen filter. With a single filter the name stays as typed.
// `filter` is the request's "Name|*.a|Name2|*.b" text.
FileDialogAnswer matchNameToFilter(const QString& filter, FileDialogAnswer answer);

class UiSeam
{
public:
    virtual ~UiSeam() = default;
    // A modal box with the given text and caption; returns IdOk or IdCancel.
    virtual int ShowBox(const QString& text, const QString& caption, BoxStyle style) = 0;
    // A box with the application's title as caption and one OK button.
    virtual void plainMessage(const QString& text) = 0;
    virtual std::optional<FileDialogAnswer> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogAnswer> saveFile(const FileDialogRequest& request) = 0;
    // Asks the column order of a delimited text file, one of `presets`, starting on `current`; none
    // when the user cancels.
    virtual std::optional<QString> chooseColumns(const QStringList& presets, const QString& current) = 0;
    // The options dialog of a point file, starting on `start`; none when cancelled.
    virtual std::optional<PointFileChoices> pointFileOptions(const PointFileRequest& request,
                                                             const PointFileChoices& start)
        = 0;
};

// The real boxes and dialogs, owned by `parent`.
class QtUiSeam : public UiSeam
{
public:
    explicit QtUiSeam(QWidget* parent);
    int ShowBox(const QString& text, const QString& caption, BoxStyle style) override;
    void plainMessage(const QString& text) override;
    std::optional<FileDialogAnswer> openFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> saveFile(const FileDialogRequest& request) override;
    std::optional<QString> chooseColumns(const QStringList& presets, const QString& current) override;
    std::optional<PointFileChoices> pointFileOptions(const PointFileRequest& request,
                                                     const PointFileChoices& start) override;

private:
    QWidget* m_parent;
};

} // namespace m47

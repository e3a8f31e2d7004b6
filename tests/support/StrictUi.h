#pragma once

#include "ui/UiSeam.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Answers the program's boxes and file dialogs without showing them, from what the test queued, and
// keeps what was asked. Nothing is answered by default: a box or dialog the test did not queue an
// answer for fails the test (the box then gets Cancel, the dialog is cancelled), so that a box the
// test did not expect never passes unseen.
class StrictUi : public m47::UiSeam
{
public:
    struct Box
    {
        QString text;
        QString caption;
        m47::BoxStyle style;
        bool plain = false; // shown by plainMessage
    };

    // Every box shown so far, plain messages included, in order.
    QList<Box> boxes;
    // The buttons of the next boxes, one for each box the test expects (IdOk for a box with one
    // button, a plain message too).
    QList<int> boxAnswers;
    // Runs inside each box, while the program waits for the answer.
    std::function<void(const Box&)> whileBoxShows;

    QList<m47::FileDialogRequest> openRequests;
    QList<m47::FileDialogRequest> saveRequests;

    // The next open dialog chooses `path`, or is cancelled.
    void answerOpen(const QString& path);
    void cancelOpen();
    // The next save dialog closes on `path` with the filter `filterIndex` (1-based) showing, or is
    // cancelled.
    void answerSave(const QString& path, int filterIndex = 1);
    void cancelSave();

    // Each question for a column order: the orders offered and the one it started on.
    struct ColumnsRequest
    {
        QStringList presets;
        QString current;
    };
    QList<ColumnsRequest> columnsRequests;
    // The next column question is answered with `order`, or cancelled.
    void answerColumns(const QString& order);
    void cancelColumns();
    // The options dialogs of point files asked so far, with the choices each started on.
    QList<QPair<m47::PointFileRequest, m47::PointFileChoices>> pointFileRequests;
    // The next options dialog of a point file closes with `choices`, or is cancelled.
    void answerPointFile(const m47::PointFileChoices& choices);
    void cancelPointFile();

    // The texts of the plain messages, and of the other boxes, in order.
    QStringList plainMessages() const;
    QStringList boxTexts() const;

    int ShowBox(const QString& text, const QString& caption, m47::BoxStyle style) override;
    void plainMessage(const QString& text) override;
    std::optional<m47::FileDialogAnswer> openFile(const m47::FileDialogRequest& request) override;
    std::optional<m47::FileDialogAnswer> saveFile(const m47::FileDialogRequest& request) override;
    std::optional<QString> chooseColumns(const QStringList& presets, const QString& current) override;
    std::optional<m47::PointFileChoices> pointFileOptions(const m47::PointFileRequest& request,
                                                          const m47::PointFileChoices& start) override;

private:
    int answerBox(const Box& box);
    static std::optional<m47::FileDialogAnswer> answerDialog(QList<m47::FileDialogRequest>& requests,
                                                             QList<std::optional<m47::FileDialogAnswer>>& answers,
                                                             const m47::FileDialogRequest& request,
                                                             const QString& kind);

    QList<std::optional<m47::FileDialogAnswer>> m_openAnswers;
    QList<std::optional<m47::FileDialogAnswer>> m_saveAnswers;
    QList<std::optional<QString>> m_columnsAnswers;
    QList<std::optional<m47::PointFileChoices>> m_pointFileAnswers;
};

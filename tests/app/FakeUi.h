#pragma once

#include "ui/UiSeam.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Answers the program's boxes and file dialogs without showing them, and keeps what was asked.
class FakeUi : public m47::UiSeam
{
public:
    struct Box
    {
        QString text;
        QString caption;
        m47::BoxStyle style;
    };

    // Boxes shown so far, in order.
    QList<Box> boxes;
    // Answers to the next boxes; OK once they run out.
    QList<int> boxAnswers;
    // Runs inside each box, while the program waits for the answer.
    std::function<void(const Box&)> whileBoxShows;

    QList<m47::FileDialogRequest> openRequests;
    // Files chosen in the next open dialogs; an empty text cancels. Cancel once they run out.
    QList<QString> openAnswers;
    QList<m47::FileDialogRequest> saveRequests;
    QList<QString> saveAnswers;
    // Filters the next save dialogs close with (1-based); 1 once they run out.
    QList<int> saveFilterIndexes;

    int ShowBox(const QString& text, const QString& caption, m47::BoxStyle style) override
    {
        boxes.append({text, caption, style});
        if (whileBoxShows)
            whileBoxShows(boxes.constLast());
        return boxAnswers.isEmpty() ? m47::IdOk : boxAnswers.takeFirst();
    }

    void plainMessage(const QString& text) override { ShowBox(text, QStringLiteral("M47Format"), m47::BoxStyle::Ok); }

    std::optional<m47::FileDialogAnswer> openFile(const m47::FileDialogRequest& request) override
    {
        openRequests.append(request);
        return answer(openAnswers);
    }

    std::optional<m47::FileDialogAnswer> saveFile(const m47::FileDialogRequest& request) override
    {
        saveRequests.append(request);
        auto chosen = answer(saveAnswers);
        const int filterIndex = saveFilterIndexes.isEmpty() ? 1 : saveFilterIndexes.takeFirst();
        if (chosen)
            chosen->filterIndex = filterIndex;
        return chosen;
    }

private:
    static std::optional<m47::FileDialogAnswer> answer(QList<QString>& answers)
    {
        if (answers.isEmpty())
            return std::nullopt;
        const QString path = answers.takeFirst();
        if (path.isEmpty())
            return std::nullopt;
        return m47::FileDialogAnswer{path, 1};
    }
};

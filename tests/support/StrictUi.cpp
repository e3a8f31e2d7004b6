#include "tests/support/StrictUi.h"

#include <QTest>

namespace {

void failUnexpected(const QString& what)
{
    QTest::qFail(qPrintable(QStringLiteral("unexpected ") + what), __FILE__, __LINE__);
}

} // namespace

void StrictUi::answerOpen(const QString& path)
{
    m_openAnswers.append(m47::FileDialogAnswer{path, 1});
}

void StrictUi::cancelOpen()
{
    m_openAnswers.append(std::nullopt);
}

void StrictUi::answerSave(const QString& path, int filterIndex)
{
    m_saveAnswers.append(m47::FileDialogAnswer{path, filterIndex});
}

void StrictUi::cancelSave()
{
    m_saveAnswers.append(std::nullopt);
}

void StrictUi::answerColumns(const QString& order)
{
    m_columnsAnswers.append(order);
}

void StrictUi::cancelColumns()
{
    m_columnsAnswers.append(std::nullopt);
}

QStringList StrictUi::plainMessages() const
{
    QStringList out;
    for (const Box& box : boxes)
        if (box.plain)
            out << box.text;
    return out;
}

QStringList StrictUi::boxTexts() const
{
    QStringList out;
    for (const Box& box : boxes)
        if (!box.plain)
            out << box.text;
    return out;
}

int StrictUi::answerBox(const Box& box)
{
    boxes.append(box);
    if (whileBoxShows)
        whileBoxShows(boxes.constLast());
    if (!boxAnswers.isEmpty())
        return boxAnswers.takeFirst();
    failUnexpected(QStringLiteral("box \"%1\" (caption \"%2\")").arg(box.text, box.caption));
    return m47::IdCancel;
}

int StrictUi::ShowBox(const QString& text, const QString& caption, m47::BoxStyle style)
{
    return answerBox({text, caption, style, false});
}

void StrictUi::plainMessage(const QString& text)
{
    answerBox({text, QStringLiteral("M47Format"), m47::BoxStyle::Ok, true});
}

std::optional<m47::FileDialogAnswer> StrictUi::answerDialog(QList<m47::FileDialogRequest>& requests,
                                                            QList<std::optional<m47::FileDialogAnswer>>& answers,
                                                            const m47::FileDialogRequest& request, const QString& kind)
{
    requests.append(request);
    if (!answers.isEmpty())
        return answers.takeFirst();
    failUnexpected(QStringLiteral("%1 dialog \"%2\"").arg(kind, request.title));
    return std::nullopt;
}

std::optional<m47::FileDialogAnswer> StrictUi::openFile(const m47::FileDialogRequest& request)
{
    return answerDialog(openRequests, m_openAnswers, request, QStringLiteral("open"));
}

std::optional<m47::FileDialogAnswer> StrictUi::saveFile(const m47::FileDialogRequest& request)
{
    return answerDialog(saveRequests, m_saveAnswers, request, QStringLiteral("save"));
}

std::optional<QString> StrictUi::chooseColumns(const QStringList& presets, const QString& current)
{
    columnsRequests.append({presets, current});
    if (!m_columnsAnswers.isEmpty())
        return m_columnsAnswers.takeFirst();
    failUnexpected(QStringLiteral("column order question (starting on \"%1\")").arg(current));
    return std::nullopt;
}

void StrictUi::answerPointFile(const m47::PointFileChoices& choices)
{
    m_pointFileAnswers.append(choices);
}

void StrictUi::cancelPointFile()
{
    m_pointFileAnswers.append(std::nullopt);
}

std::optional<m47::PointFileChoices> StrictUi::pointFileOptions(const m47::PointFileRequest& request,
                                                                const m47::PointFileChoices& start)
{
    pointFileRequests.append({request, start});
    if (!m_pointFileAnswers.isEmpty())
        return m_pointFileAnswers.takeFirst();
    failUnexpected(QStringLiteral("point file options \"%1\"").arg(request.kind));
    return std::nullopt;
}

#pragma once
// Reading back a PDF the engine wrote, with poppler's tools: where its words
// stand and how large its pages are.

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace lumadex::test {

inline bool haveTool(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    double xMin, yMin, xMax, yMax;
};

// Words of the first page as pdftotext -bbox reports them, in points.
inline QMap<QString, Word> wordsOf(const QString& pdf)
{
    QMap<QString, Word> out;
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        out.insert(m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(),
                                   m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

// The first page's size in points as pdfinfo reports it; empty when unknown.
inline QSizeF pdfPageSize(const QString& pdf)
{
    static const QRegularExpression size(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"));
    const auto m = size.match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

} // namespace lumadex::test

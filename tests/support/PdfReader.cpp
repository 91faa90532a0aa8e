/*
 * Answers questions about a PDF by running pdfinfo, pdftotext, pdfimages and pdftoppm and parsing
 * what they print. The queries go through run, which throws when a tool fails, so the parsing code
 * sees only the output of a successful call. Nothing is cached: each query starts a new process.
 */
#include "PdfReader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

namespace testsupport {

QString PdfReader::run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.start(program, arguments);
    // The wait is false after 30 seconds, and also when the program could not be started, in which
    // case the standard error part of the message is empty.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed on %2: %3")
                                     .arg(program, m_path, QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfReader::pageCount() const {
    const QString info = run(QStringLiteral("pdfinfo"), {m_path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Output without a page count gives 0 rather than an error.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QSizeF PdfReader::pageSize(int page) const {
    const QString info =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                        QString::number(page), m_path});
    // Asking for "x" and "pts" keeps the "File size" line from matching. The result is in points,
    // 1/72 inch: "595 x 842 pts" becomes QSizeF(595, 842), and no match gives an invalid size.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString PdfReader::text(int page) const {
    QStringList args;
    // Zero or a negative page sets no range, so the whole document is read.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The closing "-" sends the text to standard output, where run picks it up; without it
    // pdftotext would write a file.
    args << QStringLiteral("-layout") << m_path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QList<PdfReader::Word> PdfReader::words(int page) const {
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), m_path, QStringLiteral("-")});
    // Word text holds no bare "<" in this markup, so [^<]* reaches exactly to the closing tag.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> list;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        list.append({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return list;
}

// Takes the first exact, case-sensitive match in the order pdftotext lists the words, so a
// repeated text yields only its first place. No match gives a default Word, which callers must
// tell apart themselves.
PdfReader::Word PdfReader::word(int page, const QString& text) const {
    for (const Word& w : words(page))
        if (w.text == text)
            return w;
    return {};
}

int PdfReader::imageCount(int page) const {
    // Empty lines are dropped before counting: five lines left mean three pictures, and output
    // without the headings is clamped to 0.
    const QString list = run(QStringLiteral("pdfimages"),
                             {QStringLiteral("-list"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), m_path});
    // Two heading lines, then one line per picture.
    return std::max(0, int(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2);
}

bool PdfReader::savePng(int page, const QString& pngPath, int dpi) const {
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    QString stem = pngPath;
    // With -singlefile pdftoppm appends ".png" to the stem and no page number, so "out/a.png" has
    // to be passed as "out/a" to land at the requested path.
    if (stem.endsWith(QStringLiteral(".png")))
        stem.chop(4);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), m_path, stem});
    return QFileInfo::exists(stem + QStringLiteral(".png"));
}

} // namespace testsupport

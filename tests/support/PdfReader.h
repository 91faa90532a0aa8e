#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace testsupport {

// Reads PDF files back with poppler's command-line tools.
class PdfReader {
public:
    struct Word {
        QString text;
        QRectF box; // in points from the page's top left corner
    };

    explicit PdfReader(const QString& path) : m_path(path) {}

    int pageCount() const;
    // Width and height of a page in points.
    QSizeF pageSize(int page = 1) const;
    // The text of one page (0: every page), in reading order.
    QString text(int page = 0) const;
    // The words of one page with their boxes.
    QList<Word> words(int page) const;
    // The first word of the page equal to `text`; an empty box when there is none.
    Word word(int page, const QString& text) const;
    // How many pictures the page holds.
    int imageCount(int page) const;
    // Saves the page as a PNG at `pngPath` (the folder is made); answers whether it worked.
    bool savePng(int page, const QString& pngPath, int dpi = 80) const;

    // Points per pixel of a report at 100 % and per millimetre.
    static constexpr double kPointsPerPixel = 0.75;
    static constexpr double kPointsPerMillimetre = 72.0 / 25.4;

private:
    QString run(const QString& program, const QStringList& arguments) const;
    QString m_path;
};

} // namespace testsupport

#include "SupplyFileShape.h"

#include "SupplyFileDecoder.h"
#include "shared/GeneralError.h"

#include <QLocale>

namespace epta {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

// The counting of one reading. The blanks after the last character above blank are only counted, apart from
// the rest, until a character shows that they lie inside the text: at the end of the file they are trimmed.
class Counter {
public:
    explicit Counter(const QString& fileName) : m_fileName(fileName) {}

    void take(QChar c) {
        if (isBlank(c)) {
            if (m_started)
                takeBlank(c);
            return;
        }
        m_afterCr = false;
        if (m_started)
            closeRun();
        m_started = true;
        ++m_characters;
        if (++m_lineLength > SupplyFileShape::kLongestLine)
            SupplyFileShape::refuseLongLine(m_lineEnds + 1, m_fileName);
    }

    SupplyFileShape shape() const { return {m_started ? m_lineEnds + 1 : 0, m_characters}; }

private:
    void takeBlank(QChar c) {
        ++m_runCharacters;
        if (c == QLatin1Char('\n') && m_afterCr) {
            m_afterCr = false; // the LF of a CR LF
            return;
        }
        m_afterCr = c == QLatin1Char('\r');
        if (m_afterCr || c == QLatin1Char('\n')) {
            // A line end after the run's first one closes a line made only of blanks.
            if (m_runEnds > 0 && m_runTail > SupplyFileShape::kLongestLine && m_runFirstLong == 0)
                m_runFirstLong = m_runEnds;
            ++m_runEnds;
            m_runTail = 0;
            return;
        }
        ++(m_runEnds == 0 ? m_runHead : m_runTail);
    }

    // A character above blank follows the run: the run is part of the text.
    void closeRun() {
        m_characters += m_runCharacters;
        if (m_runEnds == 0) {
            m_lineLength += m_runHead;
        } else {
            if (m_lineLength + m_runHead > SupplyFileShape::kLongestLine)
                SupplyFileShape::refuseLongLine(m_lineEnds + 1, m_fileName);
            if (m_runFirstLong > 0)
                SupplyFileShape::refuseLongLine(m_lineEnds + 1 + m_runFirstLong, m_fileName);
            m_lineEnds += m_runEnds;
            m_lineLength = m_runTail;
        }
        m_runCharacters = m_runEnds = m_runHead = m_runTail = m_runFirstLong = 0;
    }

    const QString& m_fileName;
    bool m_started = false; // a character above blank was seen
    bool m_afterCr = false; // the last character ended a line with CR
    qint64 m_characters = 0;
    qint64 m_lineEnds = 0;   // line ends inside the text so far
    qint64 m_lineLength = 0; // characters of the text's last line so far
    // The run of blanks since the last character above blank.
    qint64 m_runCharacters = 0;
    qint64 m_runEnds = 0;
    qint64 m_runHead = 0;      // characters before its first line end: they end the text's last line
    qint64 m_runTail = 0;      // characters after its last line end: they begin a new line
    qint64 m_runFirstLong = 0; // the first line of blanks only, counted from 1 in the run, that is too long
};

} // namespace

void SupplyFileShape::refuseLongLine(qint64 line, const QString& fileName) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    throw shared::GeneralError(
        QStringLiteral(
            "O arquivo \"%1\" não foi importado: a linha %2 tem mais de %3 caracteres, e uma linha "
            "de abastecimento do EPTA tem 202.")
            .arg(fileName, brazil.toString(line), brazil.toString(kLongestLine)));
}

SupplyFileShape SupplyFileShape::measure(QIODevice& device, const QByteArray& codePage,
                                         const QString& fileName) {
    SupplyFileDecoder decoder(device, codePage, fileName);
    Counter counter(fileName);
    QString block;
    while (decoder.next(block))
        for (const QChar c : std::as_const(block))
            counter.take(c);
    return counter.shape();
}

} // namespace epta

/*
 * Checks what a ProgressLog leaves in its text document: which lines stay once the limit is
 * passed, the note that stands for those left out, and the order, colour and weight of lines
 * written through a batch. Each test fills a log of its own and then reads the document back,
 * where one block is one line. The expected counts are built from the class's own constants, so
 * they move with them.
 */
#include "epta/screens/ProgressLog.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <optional>

namespace {

using epta::ProgressLog;

// Line by line or in a batch, the log ends the same.
class ProgressLogLimit : public testing::TestWithParam<bool> {};

TEST_P(ProgressLogLimit, KeepsTheLastLinesWithANoteOfHowManyWereLeftOutAndHandsOutEveryLine) {
    ProgressLog log;
    // Connected before the first line is added, since a spy counts only what is emitted after it
    // exists.
    QSignalSpy added(&log, &ProgressLog::lineAdded);
    const int total = ProgressLog::kKeptLines + 2500;
    {
        // The optional lets the parameter decide whether a batch is open at all. The closing brace
        // destroys it, so lines still held are written before the document is looked at.
        std::optional<ProgressLog::Batch> batch;
        if (GetParam())
            batch.emplace(log);
        for (int i = 1; i <= total; ++i)
            log.add(QStringLiteral("linha %1").arg(i), Qt::black);
    }

    EXPECT_EQ(added.count(), total);
    EXPECT_EQ(added.last().first().toString(), QStringLiteral("linha %1").arg(total));
    // Lines leave in blocks of kDroppedAtOnce, so the count comes to exactly 2500 only while 2500
    // is a whole number of those blocks.
    EXPECT_EQ(log.droppedLines(), 2500);
    const QTextDocument* doc = log.document();
    // The total less the 2500 left out is kKeptLines, and the note adds one block.
    ASSERT_EQ(doc->blockCount(), ProgressLog::kKeptLines + 1);
    EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("(2500 linhas anteriores foram omitidas.)"));
    EXPECT_EQ(doc->firstBlock().next().text(), QStringLiteral("linha 2501"));
    EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("linha %1").arg(total));
    EXPECT_FALSE(doc->isUndoAvailable());

    log.clearLog();
    log.add(QStringLiteral("nova"), Qt::black);
    EXPECT_EQ(log.droppedLines(), 0);
    // A note that outlived the clearing would stand above this line.
    EXPECT_EQ(log.toPlainText(), QStringLiteral("nova"));
}

// Bool() runs the test with false and with true: without a batch, then with one.
INSTANTIATE_TEST_SUITE_P(LineByLineAndBatched, ProgressLogLimit, testing::Bool());

TEST(ProgressLog, ABatchWritesEveryLineInOrderAndColourByTheTimeItCloses) {
    ProgressLog log;
    log.add(QStringLiteral("antes"), Qt::black);
    const QList<std::pair<QString, QColor>> lines = {{QStringLiteral("verde"), QColor(Qt::darkGreen)},
                                                     {QString(), QColor(Qt::red)},
                                                     {QStringLiteral("vermelha"), QColor(Qt::red)},
                                                     {QStringLiteral("aviso"), QColor(200, 100, 0)},
                                                     {QStringLiteral("preta"), QColor(Qt::black)}};
    {
        const ProgressLog::Batch outer(log);
        {
            const ProgressLog::Batch inner(log);
            for (const auto& [text, colour] : lines)
                log.add(text, colour);
        }
        // As many lines as a batch holds at once are written even while it is open.
        for (qsizetype i = lines.size(); i < ProgressLog::kHeldAtMost; ++i)
            log.add(QString::number(i), Qt::black);
        // The five lines of the inner batch and the kHeldAtMost - 5 of the loop make exactly
        // kHeldAtMost; the one more is "antes", written before any batch.
        EXPECT_EQ(log.document()->blockCount(), 1 + ProgressLog::kHeldAtMost);
        log.add(QStringLiteral("última"), Qt::black);
    }
    const QTextDocument* doc = log.document();
    ASSERT_EQ(doc->blockCount(), 1 + ProgressLog::kHeldAtMost + 1);
    QTextBlock block = doc->firstBlock();
    EXPECT_EQ(block.text(), QStringLiteral("antes"));
    for (const auto& [text, colour] : lines) {
        block = block.next();
        EXPECT_EQ(block.text(), text);
        // An empty block has no fragment, so the line without text has no character format to
        // read.
        if (!text.isEmpty()) {
            const QTextCharFormat format = block.begin().fragment().charFormat();
            EXPECT_EQ(format.foreground().color(), colour) << text.toStdString();
            // Black is the plain colour and keeps the normal weight; a line in another colour is
            // bold as well.
            EXPECT_EQ(format.fontWeight(), colour == QColor(Qt::black) ? QFont::Normal : QFont::Bold)
                << text.toStdString();
        }
    }
    EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("última"));
    EXPECT_EQ(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
}

TEST(ProgressLog, AtTheLimitNothingIsLeftOut) {
    ProgressLog log;
    for (int i = 1; i <= ProgressLog::kKeptLines; ++i)
        log.add(QString::number(i), Qt::black);
    // The limit itself is still allowed: no line goes and no note takes the first block.
    EXPECT_EQ(log.droppedLines(), 0);
    EXPECT_EQ(log.document()->blockCount(), ProgressLog::kKeptLines);
    EXPECT_EQ(log.document()->firstBlock().text(), QStringLiteral("1"));
}

TEST(ProgressLog, OneLineOverTheLimitLeavesOutABlockOfTheOldest) {
    ProgressLog log;
    for (int i = 1; i <= ProgressLog::kKeptLines + 1; ++i)
        log.add(QString::number(i), Qt::black);
    const int dropped = ProgressLog::kDroppedAtOnce;
    EXPECT_EQ(log.droppedLines(), dropped);
    const QTextDocument* doc = log.document();
    // The lines left plus the note. With a limit of 10 and blocks of 4, 11 lines would leave 7, so
    // 8 blocks, the first line after the note being 5.
    EXPECT_EQ(doc->blockCount(), ProgressLog::kKeptLines + 1 - dropped + 1);
    EXPECT_EQ(doc->firstBlock().text(),
              QStringLiteral("(%1 linhas anteriores foram omitidas.)").arg(dropped));
    EXPECT_EQ(doc->firstBlock().next().text(), QString::number(dropped + 1));
    EXPECT_EQ(doc->lastBlock().text(), QString::number(ProgressLog::kKeptLines + 1));
}

} // namespace

#include "epta/ProgressLog.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

using epta::ProgressLog;

TEST(ProgressLog, KeepsTheLastLinesWithANoteOfHowManyWereLeftOutAndHandsOutEveryLine) {
    ProgressLog log;
    QSignalSpy added(&log, &ProgressLog::lineAdded);
    const int total = ProgressLog::kKeptLines + 2500;
    for (int i = 1; i <= total; ++i)
        log.add(QStringLiteral("linha %1").arg(i), Qt::black);

    EXPECT_EQ(added.count(), total);
    EXPECT_EQ(added.last().first().toString(), QStringLiteral("linha %1").arg(total));
    EXPECT_EQ(log.droppedLines(), 2500);
    const QTextDocument* doc = log.document();
    ASSERT_EQ(doc->blockCount(), ProgressLog::kKeptLines + 1);
    EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("(2500 linhas anteriores foram omitidas.)"));
    EXPECT_EQ(doc->firstBlock().next().text(), QStringLiteral("linha 2501"));
    EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("linha %1").arg(total));
    EXPECT_FALSE(doc->isUndoAvailable());

    log.clearLog();
    log.add(QStringLiteral("nova"), Qt::black);
    EXPECT_EQ(log.droppedLines(), 0);
    EXPECT_EQ(log.toPlainText(), QStringLiteral("nova"));
}

TEST(ProgressLog, AtTheLimitNothingIsLeftOut) {
    ProgressLog log;
    for (int i = 1; i <= ProgressLog::kKeptLines; ++i)
        log.add(QString::number(i), Qt::black);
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
    EXPECT_EQ(doc->blockCount(), ProgressLog::kKeptLines + 1 - dropped + 1);
    EXPECT_EQ(doc->firstBlock().text(),
              QStringLiteral("(%1 linhas anteriores foram omitidas.)").arg(dropped));
    EXPECT_EQ(doc->firstBlock().next().text(), QString::number(dropped + 1));
    EXPECT_EQ(doc->lastBlock().text(), QString::number(ProgressLog::kKeptLines + 1));
}

} // namespace

/*
 * Opens the product's file dialog on a demo folder and works it from inside, since the call that
 * shows it returns only once the dialog closes. Each test therefore sets up a ModalDriver first,
 * whose callback reads lists and button texts into local variables and then accepts or rejects the
 * dialog. The expectations on those variables run after the call returns. The widgets are looked
 * up by the object names Qt gives the parts of its own QFileDialog, so the tests depend on that
 * widget dialog rather than a platform's native one.
 */
#include "erpdb/ErpDb.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/widgets/FileDialog.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using platform::i18n::LanguageDispatcher;
using platform::widgets::QtFileDialog;

namespace {

// The names the dialog's file list shows, once its folder has been read.
QStringList listedNames(QFileDialog* dialog) {
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // Without a view the list comes back empty, so the caller's expectation fails instead of a
    // null pointer being followed.
    if (!view)
        return {};
    QStringList names;
    // An empty list after the wait is the answer the test then reports.
    static_cast<void>(QTest::qWaitFor([&] {
        // The wait runs this check repeatedly, so names from an earlier pass must go or they would
        // be listed twice.
        names.clear();
        // The model is a tree of the file system; the shown folder's files are the rows under the
        // view's root index, not the model's top rows.
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names.append(view->model()->index(row, 0, root).data().toString());
        return !names.isEmpty();
    }));
    return names;
}

QStringList comboTexts(QComboBox* combo) {
    QStringList texts;
    // A null combo, as when findChild finds nothing, gives an empty list.
    for (int i = 0; combo && i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

class ImportFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        erpdb::createDatabase(dir.filePath(QStringLiteral("demo.db")), erpdb::DataSet::Demo);
        folder = dir.filePath(QStringLiteral("epta"));
    }
    void TearDown() override {
        // Passing through 2 makes the last call a real change of language even when the test left
        // 1 active, and each test ends on 1.
        dispatcher.setActiveLanguage(2);
        dispatcher.setActiveLanguage(1);
    }
    QTemporaryDir dir;
    QString folder;
    LanguageDispatcher dispatcher;
};

TEST_F(ImportFileDialogTest, TheDemoFolderShowsItsSupplyFilesUnderTheTxtEntry) {
    dispatcher.setActiveLanguage(1);
    QStringList names, filters, allNames;
    QString open, cancel;
    testsupport::ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The deleter only rejects a dialog still visible and frees nothing, because the dialog
        // belongs to getOpenFileName. After an accepted pick it is already hidden, and nothing
        // happens.
        std::unique_ptr<QDialog, void (*)(QDialog*)> closer(dialog, [](QDialog* d) {
            if (d->isVisible())
                d->reject(); // a failed expectation never leaves the dialog open
        });
        names = listedNames(dialog);
        testsupport::saveScreenshot(dialog, QStringLiteral("Importar_arquivo"));
        filters = comboTexts(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        open = buttons->button(QDialogButtonBox::Open)->text();
        cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        dialog->selectNameFilter(dialog->nameFilters().constLast());
        allNames = listedNames(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("abast_demo.txt")); // typed, as a clerk does
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    const QString picked = QtFileDialog().getOpenFileName(nullptr, QStringLiteral("Arquivo de Abastecimento"),
                                                          folder, QStringLiteral(".txt"));
    // Checked first, because the captured texts mean nothing if the callback never ran.
    ASSERT_TRUE(driver.acted());
    EXPECT_TRUE(names.contains(QStringLiteral("abast_demo.txt"))) << names.join(u',').toStdString();
    EXPECT_TRUE(allNames.contains(QStringLiteral("abast_demo.txt")));
    EXPECT_EQ(filters, (QStringList{QStringLiteral(".txt"), QStringLiteral("Todos os arquivos")}));
    EXPECT_EQ(open, QStringLiteral("&Abrir"));
    EXPECT_EQ(cancel, QStringLiteral("Cancelar"));
    EXPECT_EQ(picked, QDir(folder).absoluteFilePath(QStringLiteral("abast_demo.txt")));
}

TEST_F(ImportFileDialogTest, EveryFileCanBeShownAndPicked) {
    QFile other(QDir(folder).filePath(QStringLiteral("abast.dat")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QStringList txtNames, allNames;
    testsupport::ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        std::unique_ptr<QDialog, void (*)(QDialog*)> closer(dialog, [](QDialog* d) {
            if (d->isVisible())
                d->reject(); // a failed expectation never leaves the dialog open
        });
        txtNames = listedNames(dialog);
        dialog->selectNameFilter(dialog->nameFilters().constLast());
        allNames = listedNames(dialog);
        // listedNames returns as soon as any name shows, so just after the filter changes it may
        // still give the .txt files alone. This waits until abast.dat itself appears.
        if (!allNames.contains(QStringLiteral("abast.dat")))
            static_cast<void>(QTest::qWaitFor([&] {
                allNames = listedNames(dialog);
                return allNames.contains(QStringLiteral("abast.dat"));
            }));
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("abast.dat")); // typed, as a clerk does
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    const QString picked =
        QtFileDialog().getOpenFileName(nullptr, QStringLiteral("Arquivo"), folder, QStringLiteral(".txt"));
    EXPECT_FALSE(txtNames.contains(QStringLiteral("abast.dat")));
    EXPECT_TRUE(allNames.contains(QStringLiteral("abast.dat")));
    EXPECT_EQ(picked, QDir(folder).absoluteFilePath(QStringLiteral("abast.dat")));
}

TEST_F(ImportFileDialogTest, TheDialogsTextsFollowTheHostsLanguage) {
    struct Case {
        int language;
        const char* cancel;
        const char* allFiles;
    } cases[] = {{2, "Cancelar", "Todos los archivos"}, {3, "Cancel", "All files"}};
    for (const Case& c : cases) {
        // Set before the dialog is built, so that its texts are made in this language.
        dispatcher.setActiveLanguage(c.language);
        QString cancel, lookIn;
        QStringList filters;
        testsupport::ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            std::unique_ptr<QDialog, void (*)(QDialog*)> closer(dialog, [](QDialog* d) {
                if (d->isVisible())
                    d->reject(); // a failed expectation never leaves the dialog open
            });
            cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
            filters = comboTexts(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")));
            dialog->reject();
        });
        EXPECT_TRUE(QtFileDialog()
                        .getOpenFileName(nullptr, QStringLiteral("Arquivo"), folder, QStringLiteral(".txt"))
                        .isEmpty());
        EXPECT_EQ(cancel, QString::fromUtf8(c.cancel)) << c.language;
        // Entry 0 is the ".txt" filter the caller passed; entry 1 is the translated one.
        EXPECT_EQ(filters.value(1), QString::fromUtf8(c.allFiles)) << c.language;
    }
}

} // namespace

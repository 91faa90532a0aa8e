// The forms' life cycle: a screen's own FormCreate runs once the whole screen exists, and its own
// FormDestroy while the whole screen still exists, whichever way it is made and deleted.

#include "ExampleScreens.h"
#include "FormsTestSupport.h"
#include "framework/Form.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_Single_Form5.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace formstest {
namespace {

using framework::FormWindow;

// What the screens below saw in their handlers.
QStringList seen;

// A simple screen that notes, in its own handlers, whether its own parts are there.
class NotingScreen : public framework::TF_Single_Form5 {
public:
    explicit NotingScreen(QWidget* parent = nullptr) : TF_Single_Form5(parent), name(QStringLiteral("tela")) {
        auto* layout = new QVBoxLayout(clientArea());
        edtNome = new QLineEdit(clientArea());
        layout->addWidget(edtNome);
        ActiveControl = edtNome;
    }
    void FormCreate(QObject* Sender) override {
        TF_Single_Form5::FormCreate(Sender);
        seen << QStringLiteral("create %1 %2").arg(name, ActiveControl == edtNome ? "pronta" : "incompleta");
    }
    void FormShow(QObject*) { seen << QStringLiteral("show %1").arg(name); }
    void FormDestroy(QObject* Sender) override {
        TF_Single_Form5::FormDestroy(Sender);
        seen << QStringLiteral("destroy %1 %2").arg(name, edtNome ? "pronta" : "incompleta");
    }

    QString name;
    QPointer<QLineEdit> edtNome;
};

// A detail screen whose designed first field is created by the screen itself.
class DetailScreen : public framework::TF_DetailGrid5 {
public:
    DetailScreen() {
        auto* layout = new QVBoxLayout(clientArea());
        edtPrimeiro = new QLineEdit(clientArea());
        layout->addWidget(edtPrimeiro);
        ActiveControl = edtPrimeiro;
    }
    QLineEdit* edtPrimeiro;
};

class FormLifeCycleTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        seen.clear();
    }
};

TEST_F(FormLifeCycleTest, CreateRunsTheScreensOwnFormCreateOnceItIsCompleteAndNotAgainOnShow) {
    std::unique_ptr<NotingScreen> form(framework::create<NotingScreen>());
    EXPECT_EQ(seen, QStringList{"create tela pronta"});
    EXPECT_TRUE(form->isInitialized());
    form->OnShow = [&](QObject* Sender) { form->FormShow(Sender); };
    form->show();
    form->hide();
    form->show();
    EXPECT_EQ(seen, (QStringList{"create tela pronta", "show tela", "show tela"}));
}

TEST_F(FormLifeCycleTest, AScreenMadeWithNewIsCreatedAtItsFirstShowingBeforeItsShowHandler) {
    NotingScreen form;
    EXPECT_TRUE(seen.isEmpty()) << "nothing of the screen's own runs while it is being built";
    EXPECT_FALSE(form.isInitialized());
    form.OnShow = [&](QObject* Sender) { form.FormShow(Sender); };
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(seen, (QStringList{"create tela pronta", "show tela", "show tela"}));
}

TEST_F(FormLifeCycleTest, FormDestroyRunsAsTheScreensWhileAllOfItExists) {
    struct Case {
        const char* how;
        std::function<void()> makeAndDelete;
    };
    const std::vector<Case> cases{
        {"by its owner",
         [] {
             std::unique_ptr<NotingScreen> form(framework::create<NotingScreen>());
             form->name = QStringLiteral("própria");
         }},
        {"by its parent window",
         [] {
             auto parent = std::make_unique<QWidget>();
             framework::create<NotingScreen>(parent.get())->name = QStringLiteral("filha");
         }},
    };
    for (const Case& c : cases) {
        seen.clear();
        c.makeAndDelete();
        ASSERT_EQ(seen.size(), 2) << c.how;
        EXPECT_TRUE(seen.at(1).startsWith(QStringLiteral("destroy "))) << c.how;
        EXPECT_TRUE(seen.at(1).endsWith(QStringLiteral(" pronta")))
            << c.how << ": " << seen.at(1).toStdString();
    }
    EXPECT_EQ(seen.at(1), QStringLiteral("destroy filha pronta"));
}

TEST_F(FormLifeCycleTest, TheDetailFormTakesTheFirstFieldTheScreenDesigned) {
    std::unique_ptr<DetailScreen> made(framework::create<DetailScreen>());
    EXPECT_EQ(made->FirstTabField, made->edtPrimeiro);
    ASSERT_TRUE(made->OnCommit);

    // Made with new and given its own commit step before it is first shown: its first showing completes it
    // without undoing what its owner set.
    DetailScreen plain;
    bool committed = false;
    plain.OnCommit = [&](bool) { committed = true; };
    EXPECT_EQ(plain.FirstTabField, nullptr);
    plain.show();
    EXPECT_EQ(plain.FirstTabField, plain.edtPrimeiro);
    plain.OnCommit(false);
    EXPECT_TRUE(committed);
}

TEST_F(FormLifeCycleTest, ABrowseScreenClosesItsListWhenItGoes) {
    class Browse : public TF_ObjetoCusto {
    public:
        void FormDestroy(QObject* Sender) override {
            TF_ObjetoCusto::FormDestroy(Sender);
            seen << QStringLiteral("destroy %1").arg(MainTable.isActive() ? "aberta" : "fechada");
        }
    };
    std::unique_ptr<Browse> browse(framework::create<Browse>());
    browse->show();
    ASSERT_TRUE(browse->MainTable.isActive());
    browse.reset();
    EXPECT_EQ(seen, QStringList{"destroy fechada"});
}

} // namespace
} // namespace formstest

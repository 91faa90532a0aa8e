/*
 * Checks where the password of the role VELDA_USER comes from and which values are refused. One
 * environment variable holds the password itself, another the path of a file containing it, and
 * both sources must satisfy the same rule of A-Z and 0-9. The tests hand a made-up
 * QProcessEnvironment to fromEnvironment(), except the last, which changes the real environment
 * and calls load(). A refusal arrives as a GeneralError, and its message is searched for a telling
 * fragment and, where a password was given, for the password, which must not appear.
 */
#include "shared/RolePassword.h"

#include "shared/GeneralError.h"
#include "support/ErpFixture.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QProcessEnvironment>
#include <sys/stat.h>

using shared::GeneralError;
using shared::RolePassword;
using testsupport::ScopedEnv;

namespace {

const QString kVariable = QStringLiteral("EPTA_ROLE_PASSWORD");
const QString kFileVariable = QStringLiteral("EPTA_ROLE_PASSWORD_FILE");
const QString kDeployedShape = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012"); // 29 characters

// Starts empty, so variables of the machine running the tests play no part. PATH is an unrelated
// entry that the lookup has to pass over.
QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> values) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    for (const auto& [name, value] : values)
        env.insert(name, value);
    return env;
}

// The error's message, or a note that there was none.
QString refusal(const QProcessEnvironment& env) {
    // Only a GeneralError counts as a refusal; another exception leaves this function and fails
    // the test.
    try {
        RolePassword::fromEnvironment(env);
    } catch (const GeneralError& error) {
        return error.message();
    }
    // None of the fragments the tests look for occurs in this text, so a value accepted by mistake
    // fails the expectation and shows why.
    return QStringLiteral("<aceita>");
}

TEST(RolePassword, ComesFromTheEnvironmentVariable) {
    EXPECT_EQ(RolePassword::fromEnvironment(environment({{kVariable, kDeployedShape}})), kDeployedShape);
    // Two characters are enough; the length of the value above is not a requirement.
    EXPECT_EQ(RolePassword::fromEnvironment(environment({{kVariable, QStringLiteral("A1")}})),
              QStringLiteral("A1"));
}

TEST(RolePassword, MissingIsAClearError) {
    const QString message = refusal(environment({}));
    EXPECT_TRUE(message.startsWith(QStringLiteral("A senha do papel VELDA_USER não está configurada")))
        << message.toStdString();
    // Both variables must be named, so that the reader of the message learns either way of
    // supplying the password.
    EXPECT_TRUE(message.contains(kVariable) && message.contains(kFileVariable)) << message.toStdString();
}

// Neither variable takes precedence over the other; having both set is an error in itself.
TEST(RolePassword, TwoSourcesAreRefused) {
    const QString message =
        refusal(environment({{kVariable, QStringLiteral("ABC")}, {kFileVariable, QStringLiteral("/tmp/x")}}));
    EXPECT_TRUE(message.contains(QStringLiteral("configurada duas vezes"))) << message.toStdString();
}

class RolePasswordCharacters : public ::testing::TestWithParam<const char*> {};

// Anything but A-Z and 0-9 could change what SET ROLE does once written into it.
TEST_P(RolePasswordCharacters, RefusesAnythingButCapitalsAndDigits) {
    const QString value = QString::fromUtf8(GetParam());
    const QString message = refusal(environment({{kVariable, value}}));
    // The empty value has a message of its own. It also has to stay out of the other branch,
    // because every string contains the empty string and the last check there would fail.
    if (value.isEmpty()) {
        EXPECT_TRUE(message.contains(QStringLiteral("está vazia"))) << message.toStdString();
    } else {
        EXPECT_TRUE(message.contains(QStringLiteral("somente letras maiúsculas (A a Z) e dígitos")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(value)) << "the message never shows the password";
    }
}

// Some of these would pass a Unicode-aware check: Ç and the full-width ABC are capital letters and
// the Arabic-Indic 123 are digits, yet they lie outside A-Z and 0-9. The trailing line break is
// refused here, whereas a file may end with one.
INSTANTIATE_TEST_SUITE_P(Values, RolePasswordCharacters,
                         ::testing::Values("", "abc", "ABCd", "ABC DEF", " ABC", "ABC\n", "ABC;", "ABC'",
                                           "ABC\"", "X; DROP ROLE VELDA_USER", "ABC--", "ABC/*", "ÇAB",
                                           "ABC_1", "AB$C", "ＡＢＣ", "١٢٣"));

class RolePasswordFile : public ::testing::Test {
protected:
    // The mode is set after writing because a 0400 file could no longer be opened for writing by
    // its owner, and because chmod sets the bits exactly, while a mode given at creation is
    // narrowed by the umask.
    QString write(const QByteArray& content, mode_t mode) {
        const QString path = dir.path(QStringLiteral("senha"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    QProcessEnvironment fileEnv(const QString& path) { return environment({{kFileVariable, path}}); }
    testsupport::TempDir dir;
};

struct FileCase {
    const char* what;
    QByteArray content;
    mode_t mode;
    const char* expected; // the password, or a fragment of the refusal
    bool accepted;
};
// GoogleTest finds this overload through the argument's type and prints the case's description
// instead of the bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.what;
}

// Takes WithParamInterface and not TestWithParam, which would bring in ::testing::Test a second
// time beside the fixture's.
class RolePasswordFileCase : public RolePasswordFile, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RolePasswordFileCase, AcceptsOnlyAPrivateFileWithAValidPassword) {
    const FileCase& c = GetParam();
    const QString path = write(c.content, c.mode);
    if (c.accepted) {
        EXPECT_EQ(RolePassword::fromEnvironment(fileEnv(path)), QString::fromUtf8(c.expected)) << c.what;
    } else {
        const QString message = refusal(fileEnv(path));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected)))
            << c.what << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("SEGREDO"))) << "the message never shows the password";
    }
}

// One line end, \n or \r\n, is dropped from the content. With two lines a break stays inside the
// value, which then fails the character rule, and a lone line break leaves nothing and counts as
// empty. Modes 0640, 0604 and 0620 are each refused for a single bit given to group or others. The
// 5000 letters A would satisfy the character rule and are stopped by size alone.
INSTANTIATE_TEST_SUITE_P(
    Files, RolePasswordFileCase,
    ::testing::Values(FileCase{"owner read-write", "SEGREDO1", 0600, "SEGREDO1", true},
                      FileCase{"owner read only", "SEGREDO2\n", 0400, "SEGREDO2", true},
                      FileCase{"windows line end", "SEGREDO3\r\n", 0600, "SEGREDO3", true},
                      FileCase{"group readable", "SEGREDO", 0640, "restrinja-o ao seu dono", false},
                      FileCase{"world readable", "SEGREDO", 0644, "restrinja-o ao seu dono", false},
                      FileCase{"others only", "SEGREDO", 0604, "restrinja-o ao seu dono", false},
                      FileCase{"group writable", "SEGREDO", 0620, "restrinja-o ao seu dono", false},
                      FileCase{"empty", "", 0600, "está vazia", false},
                      FileCase{"only a line break", "\n", 0600, "está vazia", false},
                      FileCase{"two lines", "SEGREDO\nMAIS\n", 0600, "caracteres não permitidos", false},
                      FileCase{"small letters", "segredo", 0600, "caracteres não permitidos", false},
                      FileCase{"quote", "SEGREDO'", 0600, "caracteres não permitidos", false},
                      FileCase{"huge", QByteArray(5000, 'A'), 0600, "grande demais", false}));

// The message names the path, and the system's reason is kept apart in technicalText().
TEST_F(RolePasswordFile, MissingFileIsAClearErrorWithTheSystemsReason) {
    const QString path = dir.path(QStringLiteral("nao-existe"));
    try {
        RolePassword::fromEnvironment(fileEnv(path));
        FAIL() << "no error";
    } catch (const GeneralError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Não foi possível abrir o arquivo \"%1\" com a senha do papel VELDA_USER.")
                      .arg(path));
        EXPECT_FALSE(error.technicalText().isEmpty());
    }
}

// An empty name gives the temporary folder itself, which is refused for its kind and not as a file
// that could not be opened.
TEST_F(RolePasswordFile, AFolderIsNotAPasswordFile) {
    const QString message = refusal(fileEnv(dir.path(QString())));
    EXPECT_TRUE(message.contains(QStringLiteral("não é um arquivo comum"))) << message.toStdString();
}

// A variable that is set but empty is reported as empty, not as a password that is not configured.
TEST_F(RolePasswordFile, EmptyFileVariableIsRefused) {
    const QString message = refusal(fileEnv(QString()));
    EXPECT_TRUE(message.contains(QStringLiteral("está vazia"))) << message.toStdString();
}

// Each block sets one variable of the real environment and removes the other, since two sources at
// once are refused. The path goes through encodeName because environment values are bytes, in the
// encoding the file system uses.
TEST_F(RolePasswordFile, LoadReadsTheProcessEnvironment) {
    const QString path = write("DOARQUIVO9", 0600);
    {
        ScopedEnv variable{"EPTA_ROLE_PASSWORD", std::nullopt};
        ScopedEnv file{"EPTA_ROLE_PASSWORD_FILE", QFile::encodeName(path)};
        EXPECT_EQ(RolePassword::load(), QStringLiteral("DOARQUIVO9"));
    }
    {
        ScopedEnv variable{"EPTA_ROLE_PASSWORD", QByteArray("DAVARIAVEL8")};
        ScopedEnv file{"EPTA_ROLE_PASSWORD_FILE", std::nullopt};
        EXPECT_EQ(RolePassword::load(), QStringLiteral("DAVARIAVEL8"));
    }
}

} // namespace

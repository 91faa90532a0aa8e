/*
 * Runs the shared routines on the fixture's database and checks the value given, in many tests
 * also the exact SQL sent, and that no temporary dataset stays registered after a success or a
 * failure. Rows are prepared and read back through the host's side, data, while the routines work
 * through the library's side, db, whose statements log records. Detaching db produces a broken
 * connection. The routines differ in what they do with a failure: GetCampo lets the database error
 * out, GetSequencial turns it into a GeneralError, and GetLogotipoEmpresa answers with a null
 * image.
 */
#include "shared/SharedRoutines.h"

#include "platform/db/DbError.h"
#include "platform/db/JulianDay.h"
#include "platform/db/Query.h"
#include "shared/CompanyLogo.h"
#include "shared/GeneralError.h"
#include "support/ErpFixture.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <functional>
#include <sqlite3.h>

using platform::db::ParamKind;
using platform::db::Query;
using testsupport::ErpFixture;

namespace {

// Adds helpers for session rows and logos. They write through the host's connection, so nothing
// they run appears in log, which the tests compare statement by statement.
class SharedRoutinesTest : public ErpFixture {
protected:
    // Runs SQL on the host's connection, outside the library.
    void host(const QString& sql) { data->connection().exec(sql); }
    QString hostScalar(const QString& sql) { return data->connection().scalar(sql); }

    // Inserts one session row. A null value becomes SQL NULL, an empty one becomes ''. The texts
    // are placed between quotes unescaped, so neither may contain an apostrophe. The order goes
    // into N_VALUE, by which LeParametrosBDE sorts.
    void sessionRow(const QString& name, const QString& value, double order) {
        host(QStringLiteral(
                 "INSERT INTO \"VELDA.VELDA_SESSION\" (NAME, C_VALUE, N_VALUE) VALUES ('%1', %2, %3)")
                 .arg(name,
                      value.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + value + QLatin1Char('\''))
                 .arg(order));
    }
    int sessionRows() {
        return hostScalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA.VELDA_SESSION\"")).toInt();
    }

    // Writes the bytes as a hexadecimal blob literal, so any content fits into plain SQL text. The
    // company must exist already: an UPDATE that matches no row changes nothing and raises no
    // error.
    void setLogo(int company, const QByteArray& bytes) {
        host(QStringLiteral("UPDATE \"VELDA_FIS.EMPRESA\" SET LOGOTIPO = X'%1' WHERE CODIGO_EMPRESA = %2")
                 .arg(QString::fromLatin1(bytes.toHex()))
                 .arg(company));
    }
};

// Encodes the image in memory under a Qt format name such as BMP. A format that cannot be written
// fails the expectation here, instead of passing later as an empty logo.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A plain picture of 7 by 5 with one pixel of another colour in the centre. Its size and the two
// colours tell it apart from the black 3 by 3 logo stored for the other company.
QImage sampleLogo() {
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    image.setPixelColor(3, 2, QColor(250, 20, 30));
    return image;
}

// ------------------------------------------------------------------------------------------ GetDataServidor

TEST_F(SharedRoutinesTest, GetDataServidorReadsTheServerClockNotTheLocalOne) {
    data->connection().setClockOffset(2.25); // the server runs two days and six hours ahead
    const QDateTime server = shared::GetDataServidor();
    // 2.25 days are 2.25 * 86400 = 194400 seconds. A routine that used the local clock would miss
    // by that much, far more than the 120 seconds allowed below for the time the test itself
    // takes.
    const QDateTime expected = QDateTime::currentDateTime().addSecs(qint64(2.25 * 86400));
    EXPECT_LT(std::abs(server.secsTo(expected)), 120) << server.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(log.sqls(), QStringList{QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
}

TEST_F(SharedRoutinesTest, GetDataServidorPassesABrokenConnectionOn) {
    db->detach();
    EXPECT_THROW(shared::GetDataServidor(), platform::db::DataSetError);
    // The temporary query went away with the failure.
    EXPECT_EQ(db->dataSetCount(), 0);
}

// ------------------------------------------------------------------------------------------- GetSequencial

TEST_F(SharedRoutinesTest, GetSequencialDrawsTheNextValueWithTheExactStatement) {
    const double first = shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_EPTA"));
    // The same name padded with blanks and a tab has to give the identical statement, so the
    // trimming comes before the SQL is put together.
    const double second = shared::GetSequencial(QStringLiteral("  VELDA_FRO.SQ_PARAMETRO_EPTA \t"));
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1) << "every call consumes one value";
    const QString statement =
        QStringLiteral("SELECT VELDA_FRO.SQ_PARAMETRO_EPTA.NEXTVAL SEQUENCIAL FROM DUAL");
    EXPECT_EQ(log.sqls(), (QStringList{statement, statement})) << "blanks never reach the statement";
    EXPECT_EQ(db->dataSetCount(), 0);
}

// A sequence name as a caller might write it, with the message expected for it.
struct SequenceFailure {
    const char* name;
    const char* message;
};
void PrintTo(const SequenceFailure& c, std::ostream* os) {
    *os << c.name;
}

class GetSequencialFailure : public SharedRoutinesTest,
                             public ::testing::WithParamInterface<SequenceFailure> {};

// An unknown name and a name that breaks the SQL both end in the same message, built from the
// trimmed name, so a caller has one kind of error to handle.
TEST_P(GetSequencialFailure, BecomesTheGeneralErrorNamingTheTrimmedSequence) {
    try {
        shared::GetSequencial(QString::fromUtf8(GetParam().name));
        FAIL() << "no error";
    } catch (const shared::GeneralError& error) {
        // what() gives bytes and message() a QString; both must carry the same text, with the
        // accented letters in UTF-8.
        EXPECT_STREQ(error.what(), GetParam().message);
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
        // The engine's own words stay available for the technical details.
        EXPECT_FALSE(error.technicalText().isEmpty());
    }
    // Zero here means that the temporary query was released while the exception passed through the
    // routine.
    EXPECT_EQ(db->dataSetCount(), 0);
}

// Blanks, tabs and line breaks around the name are removed, while a blank inside it stays, as the
// last case shows: its FROM becomes part of the name in the message.
INSTANTIATE_TEST_SUITE_P(
    Names, GetSequencialFailure,
    ::testing::Values(SequenceFailure{"VELDA_FRO.SQ_X", "Sequence VELDA_FRO.SQ_X não existe!"},
                      SequenceFailure{"   VELDA_FRO.SQ_X  ", "Sequence VELDA_FRO.SQ_X não existe!"},
                      SequenceFailure{"\tSQ_SEM_ESQUEMA\n", "Sequence SQ_SEM_ESQUEMA não existe!"},
                      SequenceFailure{"VELDA_FRO.SQ_PARAMETRO_EPTA FROM", // a name that breaks the statement
                                      "Sequence VELDA_FRO.SQ_PARAMETRO_EPTA FROM não existe!"}));

// An unreadable sequence file is a different fault from an unknown sequence and must not be
// reported as one. The message therefore carries the reason and the path of the file.
TEST_F(SharedRoutinesTest, GetSequencialNamesASequenceFileThatCannotBeRead) {
    // DataSetBuilder has not drawn from the sequence file yet: it is replaced by junk before the first use.
    const QString sidecar = dir.path(QStringLiteral("erp.db-seq"));
    // The result is ignored because there may be no file yet to remove.
    QFile::remove(sidecar);
    QFile junk(sidecar);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    try {
        shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_PARAMETRO_EPTA"));
        FAIL() << "no error";
    } catch (const shared::GeneralError& error) {
        // Only the beginning of the message is fixed; what may follow is left open.
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Não foi possível obter o próximo valor da sequência VELDA_FRO.SQ_PARAMETRO_EPTA: "
                           "O arquivo de sequências %1 não pôde ser lido")
                .arg(sidecar)))
            << error.message().toStdString();
    }
}

// A connection that is gone is not told apart from a sequence that does not exist, in contrast to
// the unreadable file above.
TEST_F(SharedRoutinesTest, GetSequencialOnABrokenConnectionGivesTheSameMessage) {
    db->detach();
    try {
        shared::GetSequencial(QStringLiteral(" VELDA_FRO.SQ_PARAMETRO_EPTA "));
        FAIL() << "no error";
    } catch (const shared::GeneralError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Sequence VELDA_FRO.SQ_PARAMETRO_EPTA não existe!"));
    }
}

// EXPECT_THROW also accepts derived types, so this holds as long as GeneralError descends from
// std::runtime_error. A caller that catches only the standard type depends on that.
TEST_F(SharedRoutinesTest, GetSequencialErrorIsARuntimeError) {
    EXPECT_THROW(shared::GetSequencial(QStringLiteral("VELDA_FRO.SQ_X")), std::runtime_error);
}

// ---------------------------------------------------------------------------------- user and current company

TEST_F(SharedRoutinesTest, GetUsuarioIsTheConnectionsUser) {
    // The name is the one the database reports for the connection, not the login of the operating
    // system.
    data->connection().setUser(QStringLiteral("MARIA.SOUZA"));
    EXPECT_EQ(shared::GetUsuario(), QStringLiteral("MARIA.SOUZA"));
    EXPECT_EQ(log.sqls(), QStringList{QStringLiteral("select user \"USER\" from dual")});
}

TEST_F(SharedRoutinesTest, GetEmpresaAtualReadsZeroWhenNoCompanyIsSet) {
    // With no company set the routine answers with an int 0 and not with a null variant. The type
    // check below matters because toInt() gives 0 for a null as well.
    data->connection().setCompany(std::nullopt);
    const QVariant company = shared::GetEmpresaAtual();
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 0);
    EXPECT_EQ(log.sqls(),
              QStringList{QStringLiteral("select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual")});
}

TEST_F(SharedRoutinesTest, GetEmpresaAtualIsTheConnectionsCompanyAsAnInteger) {
    data->connection().setCompany(42);
    const QVariant company = shared::GetEmpresaAtual();
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 42);
}

// ------------------------------------------------------------------------------------------ GetNomeEmpresa

struct CompanyName {
    // A double, so a fraction such as -0.5 can be tried as well.
    double code;
    const char* expected;
    // False for codes of zero and below, which are answered without a statement.
    bool readsDatabase;
};
void PrintTo(const CompanyName& c, std::ostream* os) {
    *os << c.code;
}

class GetNomeEmpresaCase : public SharedRoutinesTest, public ::testing::WithParamInterface<CompanyName> {};

// Only a to z are raised, so São João becomes SãO JOãO, and the Á of ÁGUA is kept because it is a
// capital already. QString::toUpper() would also raise ã and í and give a different text.
TEST_P(GetNomeEmpresaCase, CapitalisesOnlyAToZ) {
    data->company(1, QStringLiteral("Transportes São João Ltda"))
        .company(2, QStringLiteral("ÁGUA Clara Logística e Cia."))
        .company(3, QStringLiteral("x"));
    EXPECT_EQ(shared::GetNomeEmpresa(GetParam().code), QString::fromUtf8(GetParam().expected));
    if (GetParam().readsDatabase) {
        ASSERT_EQ(log.statements.size(), 1);
        EXPECT_EQ(
            log.statements[0].sql,
            QStringLiteral("select RAZAO_SOCIAL NOME from VELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
        // The code is bound as a number and not written into the SQL text.
        EXPECT_EQ(log.statements[0].kinds, QList<ParamKind>{ParamKind::Number});
    } else {
        EXPECT_TRUE(log.statements.isEmpty()) << "a code <= 0 never reaches the database";
    }
}

// Code 99 has no row and gives an empty text, which is neither an error nor the <Todas> of the
// codes up to zero.
INSTANTIATE_TEST_SUITE_P(Codes, GetNomeEmpresaCase,
                         ::testing::Values(CompanyName{0, "<Todas>", false},
                                           CompanyName{-1, "<Todas>", false},
                                           CompanyName{-0.5, "<Todas>", false},
                                           CompanyName{1, "TRANSPORTES SãO JOãO LTDA", true},
                                           CompanyName{2, "ÁGUA CLARA LOGíSTICA E CIA.", true},
                                           CompanyName{3, "X", true}, CompanyName{99, "", true}));

// For 0 the answer is given before the database is needed, so a detached connection does no harm;
// for 1 the name has to be read and the error comes out.
TEST_F(SharedRoutinesTest, GetNomeEmpresaForAllNeedsNoConnection) {
    db->detach();
    EXPECT_EQ(shared::GetNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_THROW(shared::GetNomeEmpresa(1), platform::db::DataSetError);
}

// -------------------------------------------------------------------------------------- GetLogotipoEmpresa

TEST_F(SharedRoutinesTest, GetLogotipoEmpresaLoadsTheCurrentCompanysBitmap) {
    data->company(1, QStringLiteral("Um")).company(2, QStringLiteral("Dois"));
    QImage other(3, 3, QImage::Format_RGB32);
    other.fill(Qt::black);
    // Each company has its own picture and the current one is 2, so a routine that took the first
    // row would return the black image.
    setLogo(1, encoded(other, "BMP"));
    setLogo(2, encoded(sampleLogo(), "BMP"));
    data->connection().setCompany(2);

    const QImage logo = shared::GetLogotipoEmpresa();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(7, 5));
    EXPECT_EQ(logo.pixelColor(3, 2), QColor(250, 20, 30));
    EXPECT_EQ(logo.pixelColor(0, 0), QColor(10, 120, 200));
    EXPECT_EQ(log.sqls(),
              (QStringList{QStringLiteral("SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA\n"
                                          " WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA")}));
    EXPECT_EQ(db->dataSetCount(), 0);
}

struct LogoCase {
    const char* what;
    // Runs after company 1 has been created and made current, so a case states only what differs
    // from that.
    std::function<void(erpdb::DataSetBuilder&)> prepare;
};
void PrintTo(const LogoCase& c, std::ostream* os) {
    *os << c.what;
}

class GetLogotipoEmpresaNone : public SharedRoutinesTest, public ::testing::WithParamInterface<LogoCase> {};

// Every case ends in a null image without an exception. A caller therefore asks isNull() and needs
// no handler, but cannot learn from the result why there is no picture.
TEST_P(GetLogotipoEmpresaNone, GivesNoPictureAndNoError) {
    data->company(1, QStringLiteral("Um"));
    data->connection().setCompany(1);
    GetParam().prepare(*data);
    QImage logo;
    EXPECT_NO_THROW(logo = shared::GetLogotipoEmpresa());
    EXPECT_TRUE(logo.isNull()) << GetParam().what;
    EXPECT_EQ(db->dataSetCount(), 0);
}

// Does the work of setLogo() for the lambdas below, which get the data builder and have no fixture
// object. There is no WHERE, so every company receives the bytes; in these cases only company 1
// exists.
void storeLogo(erpdb::DataSetBuilder& data, const QByteArray& bytes) {
    data.connection().exec(QStringLiteral("UPDATE \"VELDA_FIS.EMPRESA\" SET LOGOTIPO = X'%1'")
                               .arg(QString::fromLatin1(bytes.toHex())));
}

// PNG and JPEG are valid pictures and still give none, as only a bitmap is accepted. The 20 bytes
// kept of the truncated one end inside the header that follows the 14-byte file header. In the
// last two cases a good bitmap is stored, so the empty result can come only from the current
// company, which is unset or has no row.
INSTANTIATE_TEST_SUITE_P(
    Logos, GetLogotipoEmpresaNone,
    ::testing::Values(
        LogoCase{"null column", [](erpdb::DataSetBuilder&) {}},
        LogoCase{"PNG", [](erpdb::DataSetBuilder& d) { storeLogo(d, encoded(sampleLogo(), "PNG")); }},
        LogoCase{"JPEG", [](erpdb::DataSetBuilder& d) { storeLogo(d, encoded(sampleLogo(), "JPG")); }},
        LogoCase{"garbage",
                 [](erpdb::DataSetBuilder& d) { storeLogo(d, QByteArray("not a picture at all")); }},
        LogoCase{"truncated bitmap",
                 [](erpdb::DataSetBuilder& d) { storeLogo(d, encoded(sampleLogo(), "BMP").left(20)); }},
        LogoCase{"no company set",
                 [](erpdb::DataSetBuilder& d) {
                     storeLogo(d, encoded(sampleLogo(), "BMP"));
                     d.connection().setCompany(std::nullopt);
                 }},
        LogoCase{"unknown company", [](erpdb::DataSetBuilder& d) {
                     storeLogo(d, encoded(sampleLogo(), "BMP"));
                     d.connection().setCompany(7);
                 }}));

// The same detach makes GetDataServidor throw; here the failure counts as having no picture.
TEST_F(SharedRoutinesTest, GetLogotipoEmpresaSwallowsABrokenConnection) {
    db->detach();
    QImage logo;
    EXPECT_NO_THROW(logo = shared::GetLogotipoEmpresa());
    EXPECT_TRUE(logo.isNull());
}

TEST_F(SharedRoutinesTest, GetLogotipoEmpresaSwallowsAMissingConnection) {
    // Removes the database component itself, whereas detach() leaves it in place without a
    // connection.
    db.reset(); // no "Data_Base" at all
    QImage logo;
    EXPECT_NO_THROW(logo = shared::GetLogotipoEmpresa());
    EXPECT_TRUE(logo.isNull());
}

// ------------------------------------------------------------------------------------------------ GetCampo

struct CampoCase {
    const char* what;
    const char* table;
    const char* column;
    const char* key;
    // SQL added to the comparison by key; empty for none.
    const char* condition;
    QVariant value;
    // A null here demands a null result; otherwise the two are compared as texts.
    QVariant expected;
};
void PrintTo(const CampoCase& c, std::ostream* os) {
    *os << c.what;
}

class GetCampoCase : public SharedRoutinesTest, public ::testing::WithParamInterface<CampoCase> {};

TEST_P(GetCampoCase, ReadsOneColumnOfTheFirstMatchingRow) {
    data->company(1, QStringLiteral("Transportes São João Ltda"))
        .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
        .material(1002, QStringLiteral("GASOLINA COMUM"), QStringLiteral("I"));
    const CampoCase& c = GetParam();
    const QVariant result =
        shared::GetCampo(QString::fromUtf8(c.table), QString::fromUtf8(c.column), QString::fromUtf8(c.key),
                         QString::fromUtf8(c.condition), c.value);
    EXPECT_EQ(result.isNull(), c.expected.isNull()) << c.what;
    if (!c.expected.isNull()) {
        // Comparing texts keeps the test independent of the type a column is read as: the expected
        // 1.0 becomes the text 1, which an integer 1 gives too.
        EXPECT_EQ(result.toString(), c.expected.toString()) << c.what;
    }
    EXPECT_EQ(db->dataSetCount(), 0);
}

// The key may arrive as a double, an integer or a text. A null key finds nothing, since a
// comparison with NULL is never true in SQL. A null result thus stands for no such row, a
// condition not met or a null column, and the caller cannot tell which.
INSTANTIATE_TEST_SUITE_P(
    Lookups, GetCampoCase,
    ::testing::Values(
        CampoCase{"numeric key", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "", 1001.0,
                  QStringLiteral("ÓLEO DIESEL S10")},
        CampoCase{"key typed as text", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "",
                  QStringLiteral("1002"), QStringLiteral("GASOLINA COMUM")},
        CampoCase{"integer key", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "", 1001,
                  QStringLiteral("ÓLEO DIESEL S10")},
        CampoCase{"condition met", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "SITUACAO = 'D'", 1001.0,
                  QStringLiteral("ÓLEO DIESEL S10")},
        CampoCase{"condition not met", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "SITUACAO = 'D'",
                  1002.0, QVariant()},
        CampoCase{"no such key", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "", 9999.0, QVariant()},
        CampoCase{"null key", "VELDA_MAT.MATERIAL", "NOME", "CODIGO_MATERIAL", "", QVariant(), QVariant()},
        CampoCase{"null column", "VELDA_FIS.EMPRESA", "NOME_FANTASIA", "CODIGO_EMPRESA", "", 1.0, QVariant()},
        CampoCase{"number column", "VELDA_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "",
                  QStringLiteral("Transportes São João Ltda"), 1.0}));

// The condition stands in brackets so that an OR inside it cannot get round the comparison by key.
// The double 1001.0 is bound as the text 1001, without decimals. An empty condition adds no second
// line, not even an empty pair of brackets.
TEST_F(SharedRoutinesTest, GetCampoWritesTheConditionOnASecondLineAndBindsTheKeyAsText) {
    data->material(1001, QStringLiteral("ÓLEO DIESEL S10"));
    shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                     QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("SITUACAO = 'D'"), 1001.0);
    shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                     QStringLiteral("CODIGO_MATERIAL"), QString(), 1001.0);
    ASSERT_EQ(log.statements.size(), 2);
    EXPECT_EQ(log.statements[0].sql,
              QStringLiteral("SELECT NOME FROM VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :1\n"
                             "AND (SITUACAO = 'D')"));
    EXPECT_EQ(log.statements[0].params, QStringList{QStringLiteral("1=1001")});
    EXPECT_EQ(log.statements[0].kinds, QList<ParamKind>{ParamKind::Text});
    EXPECT_EQ(log.statements[1].sql,
              QStringLiteral("SELECT NOME FROM VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :1"));
}

// The same text asked again, with another key and after a failed statement, answers for the new key, as a
// query of its own would.
TEST_F(SharedRoutinesTest, GetCampoAskedAgainAnswersForEachKey) {
    data->material(1001, QStringLiteral("ÓLEO DIESEL S10")).material(1002, QStringLiteral("GASOLINA COMUM"));
    const auto nome = [](const QVariant& key) {
        return shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                QStringLiteral("CODIGO_MATERIAL"), QString(), key);
    };
    EXPECT_EQ(nome(1001.0), QVariant(QStringLiteral("ÓLEO DIESEL S10")));
    EXPECT_EQ(nome(1002.0), QVariant(QStringLiteral("GASOLINA COMUM")));
    // Comes straight after a key that was found, so a row left over from the previous call would
    // show here.
    EXPECT_TRUE(nome(9999.0).isNull());
    EXPECT_THROW(shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"), QStringLiteral("NOME"),
                                  QStringLiteral("CODIGO_MATERIAL"),
                                  QStringLiteral("COLUNA_QUE_NAO_EXISTE = 1"), 1001.0),
                 platform::db::DatabaseError);
    EXPECT_EQ(nome(1001.0), QVariant(QStringLiteral("ÓLEO DIESEL S10")));
    EXPECT_EQ(db->dataSetCount(), 0);
}

// An unknown column is an error that reaches the caller, unlike a key without a row, which gives
// null.
TEST_F(SharedRoutinesTest, GetCampoPassesTheDatabaseErrorOn) {
    EXPECT_THROW(shared::GetCampo(QStringLiteral("VELDA_MAT.MATERIAL"),
                                  QStringLiteral("COLUNA_QUE_NAO_EXISTE"), QStringLiteral("CODIGO_MATERIAL"),
                                  QString(), 1),
                 platform::db::DatabaseError);
    EXPECT_EQ(db->dataSetCount(), 0);
}

// ------------------------------------------------------------------------------------------------ Substitui

struct Replacement {
    const char* text;
    const char* oldText;
    const char* newText;
    const char* expected;
};
void PrintTo(const Replacement& c, std::ostream* os) {
    *os << c.text << " / " << c.oldText;
}

class SubstituiCase : public ::testing::TestWithParam<Replacement> {};

// The text is gone through once, and the search goes on behind what was just inserted.
TEST_P(SubstituiCase, ReplacesFromLeftToRight) {
    const Replacement& r = GetParam();
    EXPECT_EQ(shared::Substitui(QString::fromUtf8(r.text), QString::fromUtf8(r.oldText),
                                QString::fromUtf8(r.newText)),
              QString::fromUtf8(r.expected));
}

// In aaa the first two letters become a and the third is left over, which gives aa; the new pair
// is not searched again. An empty text to look for changes nothing, whereas QString::replace would
// insert the new text around each character.
INSTANTIATE_TEST_SUITE_P(
    Texts, SubstituiCase,
    ::testing::Values(Replacement{"ABC-1234", "-", "", "ABC1234"}, Replacement{"a..b", ".", "", "ab"},
                      Replacement{"texto", "", "x", "texto"}, Replacement{"aaa", "aa", "a", "aa"},
                      Replacement{"*BDE*A*BDE*B", "*BDE*", "", "AB"},
                      Replacement{"ab", "b", "bb", "abb"}, // inserted text is not searched
                      Replacement{"xAx", "x", "xx", "xxAxx"},
                      Replacement{"abAB", "ab", "-", "-AB"}, // exact case
                      Replacement{"São João", "ão", "ao", "Sao Joao"}, Replacement{"", "a", "b", ""},
                      Replacement{"abc", "abcd", "", "abc"}));

// ----------------------------------------------------------------------------------------- RegistroAlterado

class RegistroAlteradoTest : public SharedRoutinesTest {
protected:
    // The base class comes first because the query needs the connection it sets up. The query then
    // stands on company 1, which has a logo of two bytes and a null NOME_FANTASIA; the tests below
    // start from these values.
    void SetUp() override {
        SharedRoutinesTest::SetUp();
        data->company(1, QStringLiteral("Um")).company(2, QStringLiteral("Dois"));
        host(QStringLiteral("UPDATE \"VELDA_FIS.EMPRESA\" SET LOGOTIPO = X'0102' WHERE CODIGO_EMPRESA = 1"));
        query = std::make_unique<Query>();
        query->sql().add(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, LOGOTIPO"));
        query->sql().add(QStringLiteral("FROM VELDA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"));
        query->setCachedUpdates(true);
        query->open();
    }
    void TearDown() override {
        // The query must go before the base class takes down the database it works on.
        query.reset();
        SharedRoutinesTest::TearDown();
    }
    platform::db::Field& field(const char* name) { return query->fieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<Query> query;
};

// A null pointer, a closed query and an empty result all give false, so a caller may ask without
// looking at the state first.
TEST_F(RegistroAlteradoTest, NothingToSaveWithoutARecordBeingChanged) {
    EXPECT_FALSE(shared::RegistroAlterado(nullptr));
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "browsing";
    query->close();
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "closed";

    Query empty;
    empty.sql().add(QStringLiteral("SELECT CODIGO_EMPRESA FROM VELDA_FIS.EMPRESA WHERE CODIGO_EMPRESA < 0"));
    empty.open();
    EXPECT_FALSE(shared::RegistroAlterado(&empty)) << "no current record";
}

// A new record has no old values to compare with. What counts is whether some field holds a value
// at the moment of asking, so clearing the only filled one brings the answer back to false.
TEST_F(RegistroAlteradoTest, NewRecordCountsOnceAFieldHoldsAValue) {
    query->append();
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "all fields null";
    field("NOME_FANTASIA").setAsString(QStringLiteral("Três"));
    EXPECT_TRUE(shared::RegistroAlterado(query.get()));
    field("NOME_FANTASIA").clear();
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "typed and emptied again";
}

// The comparison is with the values from before the edit, not with a mark that a field was
// touched. Typing Outra and then Um again therefore leaves nothing to save.
TEST_F(RegistroAlteradoTest, EditedRecordComparesNewAndOldValuesAsText) {
    query->edit();
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "nothing typed";
    field("RAZAO_SOCIAL").setAsString(QStringLiteral("Outra"));
    EXPECT_TRUE(shared::RegistroAlterado(query.get()));
    field("RAZAO_SOCIAL").setAsString(QStringLiteral("Um"));
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "changed and changed back";
    // Written with a decimal comma, 1,0 is the number 1, the same value the record had before.
    field("CODIGO_EMPRESA").setValue(QStringLiteral("1,0"));
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "the same number written otherwise";
    field("NOME_FANTASIA").setAsString(QStringLiteral("Fantasia"));
    EXPECT_TRUE(shared::RegistroAlterado(query.get())) << "null to a value";
}

// Large fields are the exception to the comparison of values: assigning the same two bytes counts
// as a change. Code that writes a logo back without need will have the record reported as altered.
TEST_F(RegistroAlteradoTest, LargeFieldCountsByItsModifiedMarkEvenWithTheSameContent) {
    query->edit();
    const QByteArray same = field("LOGOTIPO").asBytes();
    ASSERT_EQ(same, QByteArray::fromHex("0102"));
    field("LOGOTIPO").setValue(same);
    EXPECT_TRUE(shared::RegistroAlterado(query.get()));
    // Ends the edit, so that the new record below is judged on its own and not by the mark just
    // set.
    query->cancel();

    query->append();
    field("LOGOTIPO").setValue(QByteArray::fromHex("03"));
    EXPECT_TRUE(shared::RegistroAlterado(query.get())) << "new record";
}

// The answer concerns a record that is being edited or inserted. Once posted, the record gives
// false although RAZAO_SOCIAL differs from the value first read.
TEST_F(RegistroAlteradoTest, PostedRecordHasNothingLeftToSave) {
    query->edit();
    field("RAZAO_SOCIAL").setAsString(QStringLiteral("Outra"));
    query->post();
    EXPECT_FALSE(shared::RegistroAlterado(query.get())) << "browse state: never";
}

// ------------------------------------------------------------------------------------------------------ IIF

struct Choice {
    const char* what;
    QVariant condition;
    bool expected;
};
void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.what;
}

class IIFCase : public ::testing::TestWithParam<Choice> {};

TEST_P(IIFCase, ChoosesByTheConditionsBooleanValue) {
    // The two choices differ in type, a text and a double, so the check of typeId() shows that the
    // chosen one comes back as it is and is not converted to a common type.
    const QVariant yes = QStringLiteral("ASC");
    const QVariant no = 2.5;
    const QVariant result = shared::IIF(GetParam().condition, yes, no);
    EXPECT_EQ(result, GetParam().expected ? yes : no) << GetParam().what;
    EXPECT_EQ(result.typeId(), (GetParam().expected ? yes : no).typeId());
}

// A number other than zero is true, -1 included. A text may be a word or a number, and 0,0 with
// its decimal comma counts as zero. QVariant::toBool() would not do here, as it takes any text but
// an empty one, 0 and false for true.
INSTANTIATE_TEST_SUITE_P(Conditions, IIFCase,
                         ::testing::Values(Choice{"true", true, true}, Choice{"false", false, false},
                                           Choice{"one", 1, true}, Choice{"zero", 0, false},
                                           Choice{"minus one", -1.0, true}, Choice{"zero double", 0.0, false},
                                           Choice{"text True", QStringLiteral("True"), true},
                                           Choice{"text false", QStringLiteral("false"), false},
                                           Choice{"text number", QStringLiteral("0,0"), false},
                                           Choice{"text one", QStringLiteral("1"), true}));

// A null, an unknown word and an empty text raise an error, so that no branch is chosen silently.
// QVariant::toBool() would make them false, true and false.
TEST(IIF, ConditionWithoutABooleanValueIsAnError) {
    EXPECT_THROW(shared::IIF(QVariant(), 1, 2), shared::GeneralError);
    EXPECT_THROW(shared::IIF(QStringLiteral("talvez"), 1, 2), shared::GeneralError);
    EXPECT_THROW(shared::IIF(QString(), 1, 2), shared::GeneralError);
}

// Null is refused only as the condition; as one of the choices it is handed back like any other
// value.
TEST(IIF, ChoiceMayBeNull) {
    EXPECT_TRUE(shared::IIF(true, QVariant(), 1).isNull());
    EXPECT_TRUE(shared::IIF(false, 1, QVariant()).isNull());
}

// ----------------------------------------------------------------------------------------- LeParametrosBDE

TEST_F(SharedRoutinesTest, LeParametrosBDEReadsInOrderAndDeletesTheRows) {
    // The rows go in against their order, 2 before 1, so the sequence in the result can only come
    // from the sort by N_VALUE. Each becomes a line of name, equals sign and value, with the mark
    // taken off the name.
    sessionRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("x"), 2);
    sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 1);
    EXPECT_EQ(shared::LeParametrosBDE(), QStringLiteral("LANGUAGE=1\nUSER NAME=x\n"));
    EXPECT_EQ(sessionRows(), 0);
    // The select has to run before the delete, which uses the same pattern and removes what was
    // just read.
    EXPECT_EQ(log.sqls(),
              (QStringList{QStringLiteral(
                               "select * from velda.velda_session where name like '*BDE*%' order by n_value"),
                           QStringLiteral("delete velda.velda_session where name like '*BDE*%'")}));
    EXPECT_EQ(db->dataSetCount(), 0);
}

TEST_F(SharedRoutinesTest, LeParametrosBDETakesOnlyTheHandOverRows) {
    // The mark is removed wherever it stands, so this name becomes AB. The orders 1.5, 3, 10 and
    // 11 are sorted as numbers; as texts, 10 would come before 3. A null value leaves nothing
    // after the equals sign, and an equals sign within a name or value is passed on as it is.
    sessionRow(QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("v"), 3);
    sessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("3"), 1.5);
    sessionRow(QStringLiteral("*BDE*VAZIO"), QString(), 10);
    sessionRow(QStringLiteral("*BDE*COM=IGUAL"), QStringLiteral("a=b"), 11);
    // This row and the next two must survive. The pattern wants the mark at the very start, which
    // rules out X*BDE*Y, and in capitals: LIKE has to respect case here as in Oracle, while SQLite
    // by default ignores it for ASCII letters.
    sessionRow(QStringLiteral("OUTRO"), QStringLiteral("fica"), 0);
    sessionRow(QStringLiteral("X*BDE*Y"), QStringLiteral("fica"), 0);
    sessionRow(QStringLiteral("*bde*minusculo"), QStringLiteral("fica"), 0);
    EXPECT_EQ(shared::LeParametrosBDE(), QStringLiteral("DEFAULT COMPANY=3\nAB=v\nVAZIO=\nCOM=IGUAL=a=b\n"));
    // Joins the names left in the table into one sorted text, so a single comparison shows both a
    // row wrongly deleted and one wrongly kept.
    EXPECT_EQ(hostScalar(QStringLiteral("SELECT group_concat(NAME, ',') FROM (SELECT NAME FROM "
                                        "\"VELDA.VELDA_SESSION\" ORDER BY NAME)")),
              QStringLiteral("*bde*minusculo,OUTRO,X*BDE*Y"));
}

TEST_F(SharedRoutinesTest, LeParametrosBDEWithoutRowsGivesAnEmptyText) {
    EXPECT_EQ(shared::LeParametrosBDE(), QString());
    EXPECT_EQ(log.statements.size(), 2) << "the delete runs all the same";
}

TEST_F(SharedRoutinesTest, LeParametrosBDEDeletesNothingWhenTheReadFails) {
    sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    // Throwing from the trace handler makes the select fail and nothing else. A delete would still
    // go through, so the row counted at the end proves that none was tried; otherwise the
    // parameters would be lost unread.
    db->setTraceHandler([](const QString& sql, const platform::db::ParamList&) {
        if (sql.startsWith(QLatin1String("select")))
            throw platform::db::DatabaseError(
                QStringLiteral("ORA-03113: end-of-file on communication channel"));
    });
    EXPECT_THROW(shared::LeParametrosBDE(), platform::db::DatabaseError);
    EXPECT_EQ(sessionRows(), 1);
    EXPECT_EQ(db->dataSetCount(), 0);
}

TEST_F(SharedRoutinesTest, LeParametrosBDELeavesTheCommitToTheHost) {
    sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    // The host opens the transaction on the connection the library also uses. Had the routine
    // committed, the rollback below would have nothing to undo and the row would not come back.
    host(QStringLiteral("BEGIN"));
    EXPECT_EQ(shared::LeParametrosBDE(), QStringLiteral("LANGUAGE=3\n"));
    EXPECT_EQ(sessionRows(), 0);
    host(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(sessionRows(), 1) << "the delete was not committed by the library";
}

} // namespace

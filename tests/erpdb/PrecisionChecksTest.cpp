// Numbers larger than their columns: refused with the column named, as the ERP's server refuses them, and
// never stored with other digits.
#include "ErpDbTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using erpdbtest::EptaFixture;
using erpdbtest::errorOf;
using erpdbtest::rows;

namespace {

// One number written to one column. The value is SQL source text pasted into the statements
// unquoted, so NULL means a real null and '1e300' carries its own quotes to arrive as text.
struct NumberCase {
    const char* name;
    const char* column;
    const char* value;
    // Otherwise a letter, Q, T or E, that the test body turns into one of the three messages
    // below. A letter it doesn't know would count as accepted.
    const char* error; // empty: accepted and stored as written
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

// Three of the eleven digits are decimals, which leaves eight whole ones: 99999999.999 fits,
// -100000000 has nine and doesn't.
const QString kQuantidade = QStringLiteral(
    "Valor maior que a precisão permitida para a coluna VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM.QUANTIDADE "
    "(NUMBER(11,3)).");
// Seventeen whole digits are allowed here, so 123456789012345678 with its eighteen is refused.
const QString kEncerranteTooLarge = QStringLiteral("Valor maior que a precisão permitida para a coluna "
                                                   "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM.ENCERRANTE_BOMBA "
                                                   "(NUMBER(20,3)).");
// A separate refusal for numbers that fit the column: 1234567890123.456 has only thirteen whole
// digits, but sixteen in all with a fraction. The whole 12345678901234567 is longer and still
// accepted.
const QString kEncerrante =
    QStringLiteral("Valor com mais dígitos do que o banco de dados guarda sem alterá-los na "
                   "coluna VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM.ENCERRANTE_BOMBA "
                   "(NUMBER(20,3)).");

const NumberCase cases[] = {
    {"LargestQuantity", "QUANTIDADE", "99999999.999", ""},
    {"QuantityOfElevenDigits", "QUANTIDADE", "99999999999", "Q"},
    {"QuantityOfOneE300", "QUANTIDADE", "1e300", "Q"},
    {"NegativeQuantityTooLarge", "QUANTIDADE", "-100000000", "Q"},
    {"QuantityAsText", "QUANTIDADE", "'1e300'", "Q"},
    {"NullQuantity", "QUANTIDADE", "NULL", ""},
    {"TotalizerOfTwentyDigits", "ENCERRANTE_BOMBA", "12345678901234567890", "T"},
    {"TotalizerOfEighteenWholeDigits", "ENCERRANTE_BOMBA", "123456789012345678", "T"},
    {"TotalizerWithDecimalsPastExactDigits", "ENCERRANTE_BOMBA", "1234567890123.456", "E"},
    {"UsualTotalizer", "ENCERRANTE_BOMBA", "1234567.891", ""},
    {"WholeTotalizerThatFitsExactly", "ENCERRANTE_BOMBA", "12345678901234567", ""},
};

class PrecisionCheckTest : public ::testing::TestWithParam<NumberCase> {
protected:
    // Declared before epta, whose file lies in it: members are destroyed in reverse, so the
    // database goes first.
    testsupport::TempDir dir;
    EptaFixture epta{dir.path(QStringLiteral("erp.db"))};
};

TEST_P(PrecisionCheckTest, OnInsertAndUpdate) {
    const NumberCase& c = GetParam();
    const QString expected = QString::fromUtf8(c.error) == QLatin1String("Q")   ? kQuantidade
                             : QString::fromUtf8(c.error) == QLatin1String("T") ? kEncerranteTooLarge
                             : QString::fromUtf8(c.error) == QLatin1String("E") ? kEncerrante
                                                                                : QString();
    const QString column = QString::fromUtf8(c.column);
    const QString value = QString::fromUtf8(c.value);
    // Taken before both statements, so one comparison at the end covers the update and the insert.
    const QString before = epta.snapshot();
    EXPECT_EQ(errorOf(epta.db(), QStringLiteral("UPDATE \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" SET %1 = %2 "
                                                "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM = %3")
                                     .arg(column, value)
                                     .arg(epta.firstLine)),
              expected);
    // Key 900 is the new row's; the final query looks it up again.
    EXPECT_EQ(
        errorOf(epta.db(), QStringLiteral("INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                          "(ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA, %1) "
                                          "VALUES (900, %2, %3)")
                               .arg(column)
                               .arg(epta.importId)
                               .arg(value)),
        expected);
    if (!expected.isEmpty()) {
        EXPECT_EQ(epta.snapshot(), before) << "nothing refused is stored";
        return;
    }
    const QString stored =
        rows(epta.db(), QStringLiteral("SELECT %1 FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" "
                                       "WHERE ID_IMPORTACAO_DADOS_EPTA_ITEM IN (%2, 900)")
                            .arg(column)
                            .arg(epta.firstLine));
    // The updated and the inserted row must read the same, so the query needs no ORDER BY. A null
    // reads as NULL, which is also how its case is written.
    EXPECT_EQ(stored, value + QLatin1Char('\n') + value);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrecisionCheckTest, ::testing::ValuesIn(cases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace

/*
 * Creates grid columns, side buttons and data labels with one common look for the integration's
 * screens. importItemColumns and importItemBands belong together: the bands cover the columns by
 * count, from the left, so adding, removing or moving a column in one calls for a matching change
 * in the other.
 */
#include "EptaWidgets.h"

#include "platform/widgets/DbText.h"

namespace epta {

using platform::widgets::GridBand;
using platform::widgets::GridColumn;

// The field name is read as Latin-1 and the title as UTF-8, so accented titles come out right
// whereas field names should stay plain ASCII.
GridColumn gridColumn(const char* field, const char* title, ColumnOptions options) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(title);
    c.readOnly = options.readOnly;
    c.hasButton = options.button;
    c.alignment = options.alignment;
    c.width = options.width;
    return c;
}

QList<GridColumn> importItemColumns() {
    // Changes the alignment only; the other options keep their defaults, so these columns are
    // read-only and take their width from the field.
    const ColumnOptions right{.alignment = Qt::AlignRight | Qt::AlignVCenter};
    // Built apart from the list because ColumnOptions has no setting for several lines of text.
    GridColumn mensagem = gridColumn("MENSAGEM_ERRO", "Mensagem");
    mensagem.multiLine = true;
    QList<GridColumn> columns = {
        gridColumn("CODIGO_EMPRESA", "Empresa", right),
        gridColumn("CODIGO_FILIAL", "Filial", right),
        gridColumn("NUMERO_POSTO", "Número Posto", right),
        gridColumn("NUMERO_TANQUE", "Tanque", right),
        gridColumn("NUMERO_BOMBA", "Bomba", right),
        gridColumn("NUMERO_BICO", "Bico", right),
        gridColumn("IDENTIFICADOR_PRODUTO", "Identificador"),
        gridColumn("DESCRICAO_MATERIAL_DE", "Produto"),
        gridColumn("DATA_ABASTECIMENTO", "Data e Hora"),
        gridColumn("NOME_FRENTISTA", "Frentista"),
        gridColumn("QUANTIDADE", "Quantidade", right),
        gridColumn("VALOR_UNITARIO", "Valor Unitário", right),
        gridColumn("VALOR_TOTAL_ABASTECIMENTO", "Valor Total", right),
        gridColumn("NUMERO_CUPOM", "Cupom", right),
        gridColumn("ENCERRANTE_BOMBA", "Encerrante Bomba", right),
        gridColumn("IDENTIFICACAO_VEICULO", "Placa"),
        gridColumn("CPF_CNPJ_MOTORISTA", "Motorista"),
        gridColumn("NOME_MOTORISTA", "Nome Motorista"),
        gridColumn("HODOMETRO", "Hodômetro", right),
        gridColumn("HORIMETRO", "Horímetro", right),
        gridColumn("ANO_REQUISICAO", "Ano", right),
        gridColumn("NUMERO_REQUISICAO", "Número", right),
        mensagem,
    };
    // Headings are centred whatever the alignment of the values under them.
    for (GridColumn& c : columns)
        c.titleAlignment = Qt::AlignCenter;
    return columns;
}

QList<GridBand> importItemBands() {
    // The counts must add up to the columns above: 3 + 12 + 5 + 2 + 1 = 23.
    return {GridBand{QString(), 3}, GridBand{QStringLiteral("Informações Abastecimento"), 12},
            GridBand{QStringLiteral("Informações do Veículo"), 5}, GridBand{QStringLiteral("Requisição"), 2},
            GridBand{QStringLiteral("Erro"), 1}};
}

// The parent owns the button; the caller only places it and connects its click.
platform::widgets::SpeedButton* sideButton(QWidget* parent, const QString& name, const QString& hint,
                                           platform::widgets::SpeedButton::Picture picture) {
    using platform::widgets::SpeedButton;
    auto* button = new SpeedButton(parent);
    button->setObjectName(name);
    button->setHint(hint);
    button->setGlyph(SpeedButton::standardGlyph(picture));
    button->setFixedSize(32, 32);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

platform::widgets::DbText* dataLabel(QWidget* parent, const QString& name, platform::db::DataSource* source,
                                     const QString& field) {
    auto* label = new platform::widgets::DbText(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    // The field name is set even without a source, so a caller that passes null only has to set
    // the source later.
    if (source)
        label->setDataSource(source);
    label->setDataField(field);
    return label;
}

} // namespace epta

/*
 * Builds the consumption tab, a grid of rows above two charts, and prints it. mostrar reads the
 * report into m_table and selects its first row; the grid's selection signal then calls drawRow,
 * which rebuilds both charts from that row. m_shown holds the company and period last asked for,
 * which saves repeated reads and gives the listing its period text. imprimir renders the charts as
 * they stand into one image and passes it with the table's rows to ConsumoListagem.
 */
#include "ConsumoTab.h"

#include "ConsumoListagem.h"
#include "epta/core/BrazilianNumber.h"
#include "epta/core/ConsumptionSeries.h"
#include "epta/core/ConsumptionTable.h"
#include "epta/core/DateBounds.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace epta {

namespace {

// The screens' navy for titles and the warnings' red.
const QColor kNavy(0, 0, 128);
const QColor kWarning(204, 0, 0);

// Gives both charts their common look, without series or axes: drawRow adds those for each row.
// The chart is created without a parent, and the QChartView it is passed to takes ownership.
QChart* emptyChart(const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(kNavy);
    // The axes' numbers with a decimal comma.
    chart->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The locale alone does not change the axis labels; Qt Charts applies it to them only with
    // this switch on.
    chart->setLocalizeNumbers(true);
    return chart;
}

} // namespace

ConsumoTab::ConsumoTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabConsumo"));
    m_table = new ConsumptionTable(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridConsumo"));
    m_grid->setModel(m_table);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The vehicle and material columns share the width left over by the others, which fit their
    // contents.
    m_grid->horizontalHeader()->setSectionResizeMode(ConsumptionTable::Veiculo, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(ConsumptionTable::Material, QHeaderView::Stretch);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblConsumo"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    QPalette navy = m_caption->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    m_caption->setPalette(navy);

    m_consumption = new QChartView(emptyChart(QStringLiteral("Consumo por abastecimento")), this);
    m_consumption->setObjectName(QStringLiteral("chartConsumo"));
    m_consumption->setRenderHint(QPainter::Antialiasing);
    m_consumption->setMinimumHeight(220);
    m_litres = new QChartView(emptyChart(QStringLiteral("Litros por dia")), this);
    m_litres->setObjectName(QStringLiteral("chartLitros"));
    m_litres->setRenderHint(QPainter::Antialiasing);
    m_litres->setMinimumHeight(150);

    auto* charts = new QWidget(this);
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(m_caption);
    chartsLayout->addWidget(m_consumption, 3);
    chartsLayout->addWidget(m_litres, 2);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(charts);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);

    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the former one would stay silent. An invalid index becomes -1, which drawRow
    // takes as no row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { drawRow(current.isValid() ? current.row() : -1); });
    drawNothing(QStringLiteral("Nenhum abastecimento no período."));
}

void ConsumoTab::mostrar(int company, const QDate& from, const QDate& to, bool again,
                         const QString& companyName) {
    // Stored before the early return below, so a changed name reaches the listing even when the
    // report is not read again.
    m_companyName = companyName.trimmed();
    const Shown wanted{company, from, to};
    // An empty m_shown equals no request, so the first call reads whatever `again` says.
    if (!again && m_shown == wanted)
        return;
    m_shown = wanted;
    // Both days belong to the period: it runs from midnight at the start of `from` to the end of
    // `to`.
    m_table->setRows(
        ConsumptionReport::read(company, QDateTime(from, QTime(0, 0)), DateBounds::endOfDay(to)));
    // Selecting the row is what draws it, through the currentRowChanged connection made in the
    // constructor. An empty table has no row to select, so the charts of the previous period are
    // cleared directly.
    if (m_table->rowCount() > 0)
        m_grid->selectRow(0);
    else
        drawNothing(QStringLiteral("Nenhum abastecimento no período."));
}

// Empty until mostrar has run once. With company 7 and a blank name the text begins "Empresa 7,
// de".
QString ConsumoTab::periodText() const {
    if (!m_shown)
        return {};
    // The company as the main screen's filter names it (its code and name), or its code alone.
    const QString company = m_companyName.isEmpty() ? QString::number(m_shown->company) : m_companyName;
    // One arg call with three texts replaces the markers in a single pass. With chained calls, a
    // company name that contained "%2" would have a date put into it.
    return QStringLiteral("Empresa %1, de %2 a %3")
        .arg(company, m_shown->from.toString(QStringLiteral("dd/MM/yyyy")),
             m_shown->to.toString(QStringLiteral("dd/MM/yyyy")));
}

// Needs a current row in the grid; drawRow has then already filled both charts, and this method
// only renders them.
QImage ConsumoTab::chartPicture() const {
    if (!m_grid->selectionModel()->currentIndex().isValid())
        return {};
    constexpr int kScale = 2;
    // Drawn at the size the charts have on the screen, or a page's proportions when the tab was never laid
    // out.
    const int width = std::max(m_consumption->width(), 900);
    // The minimum applies to each size on its own: a chart 250 high is drawn at 300, while one 420
    // high keeps its 420.
    const int top = std::max(m_consumption->height(), 300);
    const int bottom = std::max(m_litres->height(), 200);
    // The pixel size is the logical size times kScale: 900 by 300 + 200 gives 1800 by 1000 pixels.
    // A new QImage has undefined contents, hence the white fill before anything is drawn.
    QImage picture(kScale * width, kScale * (top + bottom), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the rectangles are in logical units, and the painter doubles them.
    painter.scale(kScale, kScale);
    // render keeps the view's proportions by default, so a target raised to its minimum size can
    // leave white strips beside the chart.
    m_consumption->render(&painter, QRectF(0, 0, width, top));
    m_litres->render(&painter, QRectF(0, top, width, bottom));
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return picture;
}

void ConsumoTab::imprimir() {
    const QImage chart = chartPicture();
    // The caption goes along only with a chart, because without a selected row the label may hold
    // the message that there are no supplies.
    ConsumoListagem listing(m_table->rows(), periodText(), chart,
                            chart.isNull() ? QString() : m_caption->text());
    listing.preview();
}

// Also the first step of each redraw, so that series and axes do not pile up from row to row. The
// inner loop walks the list that axes() returned, a copy, so removing axes from the chart does not
// disturb it.
void ConsumoTab::drawNothing(const QString& why) {
    m_caption->setText(why);
    m_consumption->chart()->removeAllSeries();
    m_litres->chart()->removeAllSeries();
    for (QChart* chart : {m_consumption->chart(), m_litres->chart()})
        for (QAbstractAxis* axis : chart->axes()) {
            // A chart hands an axis it lets go of back to the caller (its series go with removeAllSeries).
            chart->removeAxis(axis);
            delete axis;
        }
}

// Rebuilds both charts from nothing for the given row. Series and axes are created here and handed
// to the charts, which own them until drawNothing removes them. An index outside the rows leaves
// empty charts and a blank caption.
void ConsumoTab::drawRow(int index) {
    if (index < 0 || index >= int(m_table->rows().size())) {
        drawNothing(QString());
        return;
    }
    drawNothing(QString());
    // The grid shows m_table without a sorting model between them, so the grid's row number is
    // also the index into rows().
    const ConsumptionRow& row = m_table->rows()[size_t(index)];
    const QString unit = ConsumptionTable::unitName(row.unit);
    m_caption->setText(
        QStringLiteral("%1 %2 - %3").arg(row.plate, row.vehicle, ConsumptionTable::cells(row)[2]));
    const ConsumptionSeries series = ConsumptionSeries::of(row);

    QChart* chart = m_consumption->chart();
    auto* line = new QLineSeries();
    line->setName(QStringLiteral("Consumo (%1)").arg(unit));
    for (const QPointF& p : series.consumption)
        line->append(p);
    // The same points a second time: the line joins the supplies, the dots mark each of them.
    auto* dots = new QScatterSeries();
    dots->setName(QStringLiteral("Abastecimento"));
    dots->setMarkerSize(7);
    for (const QPointF& p : series.consumption)
        dots->append(p);
    auto* median = new QLineSeries();
    median->setName(
        QStringLiteral("Mediana (%1)").arg(row.median ? BrazilianNumber::format(*row.median, 2) : QString()));
    QPen dashed(QColor(0, 128, 0));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(2);
    median->setPen(dashed);
    for (const QPointF& p : series.median)
        median->append(p);
    auto* flagged = new QScatterSeries();
    flagged->setName(QStringLiteral("Com aviso"));
    flagged->setColor(kWarning);
    flagged->setBorderColor(kWarning);
    flagged->setMarkerSize(11);
    for (const QPointF& p : series.flagged)
        flagged->append(p);
    line->setColor(kNavy);
    dots->setColor(kNavy);
    dots->setBorderColor(kNavy);
    // The flagged markers are added last so that, at size 11, they lie over the navy dots of size
    // 7 at the same points.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{line, median, dots, flagged})
        chart->addSeries(s);
    // A legend marker exists only once its series is in the chart, so this follows addSeries. The
    // dots need no entry of their own beside the line's, which has the same colour.
    chart->legend()->markers(dots).constFirst()->setVisible(false);

    // Taking front and back as the limits relies on the points being in time order.
    qint64 first = row.points.empty() ? 0 : row.points.front().moment.toMSecsSinceEpoch();
    qint64 last = row.points.empty() ? 0 : row.points.back().moment.toMSecsSinceEpoch();
    // A margin on both sides so that no supply sits on the frame; a day at least for a lone supply.
    const qint64 margin = std::max<qint64>((last - first) / 50, 43200000);
    first -= margin;
    last += margin;
    auto* time = new QDateTimeAxis();
    time->setFormat(QStringLiteral("dd/MM"));
    time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    auto* values = new QValueAxis();
    values->setTitleText(unit);
    values->setLabelFormat(QStringLiteral("%.1f"));
    // Leaves 15 % of room above the highest value: a top of 10 gives a range up to 11.5, which
    // applyNiceNumbers then adjusts to round steps. With no positive value the range is 0 to 1, so
    // the axis never has zero length.
    values->setRange(0, series.top > 0 ? series.top * 1.15 : 1);
    values->applyNiceNumbers();
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // attachAxis works only for a series and an axis that already belong to the same chart, so it
    // comes after both addSeries and addAxis.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(time);
        s->attachAxis(values);
    }

    // Litres per day: a stick at noon of each day with supplies, on the same time scale as the chart above.
    QChart* litres = m_litres->chart();
    auto* sticks = new QLineSeries();
    sticks->setName(QStringLiteral("Litros"));
    QPen stick(QColor(70, 110, 170));
    stick.setWidth(3);
    sticks->setPen(stick);
    double most = 0;
    // Each day adds three points: zero, the amount, and zero again. Returning to zero makes the
    // join to the next day run along the axis instead of sloping across the chart, so one series
    // can draw separate sticks; two days give six points.
    for (const auto& [day, amount] : series.litresPerDay) {
        const double noon = double(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
        *sticks << QPointF(noon, 0) << QPointF(noon, amount) << QPointF(noon, 0);
        most = std::max(most, amount);
    }
    litres->addSeries(sticks);
    litres->legend()->hide();
    auto* days = new QDateTimeAxis();
    days->setFormat(QStringLiteral("dd/MM"));
    days->setRange(time->min(), time->max());
    auto* litreAxis = new QValueAxis();
    litreAxis->setTitleText(QStringLiteral("litros"));
    litreAxis->setLabelFormat(QStringLiteral("%.0f"));
    litreAxis->setRange(0, most > 0 ? most * 1.15 : 1);
    litreAxis->applyNiceNumbers();
    litres->addAxis(days, Qt::AlignBottom);
    litres->addAxis(litreAxis, Qt::AlignLeft);
    sticks->attachAxis(days);
    sticks->attachAxis(litreAxis);
}

} // namespace epta

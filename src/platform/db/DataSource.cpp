/*
 * Keeps the link to a dataset registered on both sides, leaving the old dataset before joining the
 * new one and then telling the controls.
 */
#include "DataSource.h"

namespace platform::db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
}

void DataSource::setDataSet(Query* dataSet) {
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addDataSource(this);
    emit dataSetChanged();
}

} // namespace platform::db

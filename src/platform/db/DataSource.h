#pragma once

#include "Query.h"

#include <QObject>

namespace platform::db {

// Links a dataset to the data-aware controls of a screen and tells them what happened to it.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    Query* dataSet() const { return m_dataSet; }
    void setDataSet(Query* dataSet);
    DataSetState state() const { return m_dataSet ? m_dataSet->state() : DataSetState::Inactive; }

    // Used by Query.
    void dataSetDestroyed() { m_dataSet = nullptr; }

signals:
    void stateChanged();
    // A field of the current record changed (-1: the whole record).
    void dataChanged(int fieldIndex);
    // Another record became the current one.
    void scrolled();
    // Opened, closed, or rows changed in a way that calls for a full refresh.
    void dataSetChanged();
    void rowInserted(int row);
    void rowRemoved(int row);
    // About to post: controls write their pending text into their fields.
    void updateData();

private:
    Query* m_dataSet = nullptr;
};

} // namespace platform::db

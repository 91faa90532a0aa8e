#pragma once

#include "SupplyLineValidator.h"

#include <QString>
#include <vector>

namespace platform::db {
class Field;
class Query;
} // namespace platform::db

namespace epta {

// The fields of an open item dataset that a load writes and its checks read, looked up by name once: a long
// file looked each of them up again for every line, which cost more than the engine's work on the line. Valid
// while the dataset stays open.
class ItemFields {
public:
    explicit ItemFields(const platform::db::Query& items);

    // Sets the current record's columns from the text of one line of the file (SupplyFileReader::fields).
    void setFromLine(const QString& line) const;
    // The current record as the checks read it (SupplyLine::of).
    SupplyLine line() const;
    platform::db::Field& message() const { return m_message; }

private:
    std::vector<platform::db::Field*> m_columns; // in the order of SupplyFileReader::fields
    platform::db::Field& m_company;
    platform::db::Field& m_vehicle;
    platform::db::Field& m_product;
    platform::db::Field& m_attendant;
    platform::db::Field& m_message;
};

} // namespace epta

#pragma once

#include <QString>
#include <memory>

class QIODevice;

namespace epta {

// What the server does to one import as a whole, each in a statement of its own on the shared connection.
namespace ImportOperations {

// Deletes every line of the import.
void deleteLines(double importId);
// Keeps the text `copy` holds (UTF-8, read from its start piece by piece) as the import's stored copy of the
// file loaded last; without a copy, the import keeps none.
void storeCopy(double importId, std::shared_ptr<QIODevice> copy);
// Whether a line of the import carries a requisition (the import was processed, whatever its header says).
bool hasRequisitions(double importId);
// How many lines of the import are supplies that another import, not cancelled, holds too.
int alreadyImportedLines(double importId);
// Turns the lines into requisitions, or undoes them; each commits on the server.
void process(double importId);
void undo(double importId);

} // namespace ImportOperations
} // namespace epta

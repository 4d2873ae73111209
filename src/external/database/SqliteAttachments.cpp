#include "external/database/SqliteAttachments.h"

#include <utility>

#include "external/database/DatabaseError.h"
#include "external/database/SqliteCompanionFiles.h"

namespace quelvar::db {

SqliteAttachments::SqliteAttachments(std::function<void(const std::u16string&)> run,
                                     std::function<std::u16string()> main_file)
    : run_(std::move(run)), main_file_(std::move(main_file)) {}

void SqliteAttachments::Attach(const std::vector<std::u16string>& databases, bool in_transaction) {
  for (const auto& name : attached_.Missing(databases)) {
    const std::u16string file = AttachedDatabaseFile(main_file_(), name);
    bool attached = false;
    RestoreCompanionWriteAccess(file);
    try {
      run_(AttachStatement(file, name));
      attached = true;
      // A file that is no database fails here, at its first read.
      if (in_transaction) {
        run_(ProbeStatement(name));
      } else {
        ApplyJournalPragmas(name);
      }
    } catch (const DatabaseError& error) {
      // Detaching frees the schema name, and since the name is not recorded, the next statement
      // that names it tries the attach again.
      if (attached) DetachQuietly(name);
      throw DatabaseError(AttachFailureMessage(name, file, error.what()));
    }
    if (in_transaction) {
      attached_.AddAwaitingJournal(name);
    } else {
      attached_.Add(name);
    }
  }
}

void SqliteAttachments::SettleJournals() noexcept {
  for (const auto& name : attached_.TakeAwaitingJournal()) {
    try {
      ApplyJournalPragmas(name);
    } catch (const DatabaseError&) {
    }
  }
}

void SqliteAttachments::ApplyJournalPragmas(std::u16string_view schema) {
  for (const auto& pragma : JournalPragmas(schema)) run_(pragma);
}

void SqliteAttachments::DetachQuietly(std::u16string_view name) {
  try {
    run_(u"detach database \"" + std::u16string(name) + u"\"");
  } catch (const DatabaseError&) {
    // The attach error is the one worth reporting.
  }
}

}  // namespace quelvar::db

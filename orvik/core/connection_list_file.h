#pragma once
// Connection-list files (*.lst): the whole site list and group list of one
// installation in a single UTF-16LE text file with a byte-order mark and
// CR LF line ends, to be taken over by another installation. The sites use
// the keys of connect.ini, the groups the sections of grouplist.ini; the
// passwords are kept as text (carrying them is the point of the file), so
// the file is made readable by its owner only.
#include <string>
#include <vector>

#include "orvik/core/site_records.h"

namespace win {
class ProfileSnapshot;
}

namespace orvik {

class CSiteInfo;
class CGroupListStore;

constexpr int kMaxListSites = 300;

// The file's text (without byte-order mark): sites in list order, then groups.
std::u16string ConnectionListText(const std::vector<CONNECT_ENTRY>& sites, const CGroupListStore& groups);

enum class ListWriteResult { Written, Exists, Failed };
// Creates the file (never over an existing one), mode 0600.
ListWriteResult WriteConnectionList(const std::string& path, const std::u16string& text);

// "Connection_List_YYYYMMDD.lst".
std::u16string DefaultConnectionListName(int year, int month, int day);
// Characters that cannot stand in a file name become "_"; a name without
// "." gets ".lst".
std::u16string SanitizeConnectionListName(std::u16string name);

// The usable sites of a file: at most 300, each taken only when its name,
// address and port are there; texts cut to their field widths.
std::vector<CONNECT_ENTRY> ReadConnectionListSites(const win::ProfileSnapshot& file);

enum class ListImportResult { Imported, InvalidFormat };
// Replaces the site list, its tile layouts and the groups with those of the
// file, in memory only. A file counting neither sites nor groups changes
// nothing. Groups that do not name exactly the file's sites give way to the
// single group "None".
ListImportResult ImportConnectionList(const std::string& path, CSiteInfo& sites, CGroupListStore& groups);

}  // namespace orvik

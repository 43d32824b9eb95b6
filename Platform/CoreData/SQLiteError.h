#pragma once
// Error values for SQLite result codes: domain NSSQLiteErrorDomain, the extended result code
// as the code, and "<code name>: <message>" (plus the attribute concerned) as the text.
#include <string>
#include <string_view>

#include "Platform/Foundation/NSError.h"

namespace platform {

// "SQLITE_CONSTRAINT_NOTNULL", "SQLITE_BUSY", ...; "SQLITE_UNKNOWN(<n>)" for other codes.
std::string sqliteCodeName(int code);

// An error for `code` with SQLite's message; `attribute` is appended when given.
NSError sqliteError(int code, std::string_view message, std::string_view attribute = {});

}  // namespace platform

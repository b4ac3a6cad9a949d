#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

// The import of an open grid file, the answer to workspace/executeCommand
// with the command tessary.importGrid: {"description": TEXT, "renumbered":
// [{"from": OLD, "to": NEW}, ...]}, or {"diagnostics": [...]} saying why
// there is no description, each placed by range (offsets in the text that
// text mode makes of the document).

inline constexpr const char* importGridCommand = "tessary.importGrid";

using RangeOfText = std::function<nlohmann::json(std::size_t start, std::size_t end)>;

nlohmann::json importGridResult(const std::string& bytes, const std::string& uri, bool renumber,
                                const RangeOfText& range);

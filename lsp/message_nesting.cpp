#include "lsp/message_nesting.h"

namespace {

using Json = nlohmann::json;

// The reader's events, counted: each array or object one level down, each
// value of the message's "id" kept. Nothing else is formed.
class NestingCounter {
 public:
  explicit NestingCounter(std::size_t deepest) : deepest_(deepest) {}

  bool null() { return value(Json()); }
  bool boolean(bool) { return value(Json()); }
  bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return value(Json()); }
  bool string(Json::string_t& s) { return value(atId_ ? Json(s) : Json()); }
  bool binary(Json::binary_t&) { return value(Json()); }
  bool start_object(std::size_t) { return open(); }
  bool key(Json::string_t& name) {
    atId_ = depth_ == 1 && name == "id";
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  const NestingFound& found() const { return found_; }

 private:
  bool open() {
    atId_ = false;
    if (++depth_ <= deepest_) return true;
    found_.tooDeep = true;
    return false;
  }
  bool close() {
    --depth_;
    atId_ = false;
    return true;
  }
  bool value(Json v) {
    if (atId_) found_.id = std::move(v);
    atId_ = false;
    return true;
  }

  std::size_t deepest_;
  std::size_t depth_ = 0;
  bool atId_ = false;
  NestingFound found_;
};

}  // namespace

NestingFound findNesting(std::string_view body, std::size_t deepest) {
  NestingCounter counter(deepest);
  Json::sax_parse(body, &counter);
  NestingFound found = counter.found();
  if (!found.tooDeep) found.id = nullptr;
  return found;
}

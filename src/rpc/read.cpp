// Reading a message: one request or a batch, each checked against the rules in rpc.h.
#include <map>
#include <utility>

#include "rpc/rpc.h"

namespace lumora::rpc {
namespace {

using text::Json;

// The text of each request's "id" that the parsed value cannot give back: a number the
// reader holds as a double (a fraction, an exponent, or digits beyond 64 bits). Keyed by
// the request's position in the message. A second, light pass over the text (nothing is
// built), made only when such an id is there.
class FloatIds final : public nlohmann::json_sax<Json> {
 public:
  std::map<size_t, std::string> texts;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t& raw) override {
    if (atId_) texts[index_] = raw;
    return scalar();
  }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& k) override {
    atId_ = depth_ == requestDepth() && k == "id";
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    if (depth_ == 0) batch_ = true;
    return open();
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  int requestDepth() const { return batch_ ? 2 : 1; }
  bool open() {
    ++depth_;
    atId_ = false;
    return true;
  }
  bool close() {
    --depth_;
    return scalar();
  }
  // A value ended; one at the top of a batch ends a request.
  bool scalar() {
    atId_ = false;
    if (batch_ && depth_ == 1) ++index_;
    return true;
  }

  int depth_ = 0;
  bool batch_ = false;
  bool atId_ = false;
  size_t index_ = 0;
};

Request faulty(std::string id, int code, std::string message) {
  Request r;
  r.id = std::move(id);
  r.fault = Fault{code, std::move(message)};
  return r;
}

Request readRequest(const Json& j, const std::map<size_t, std::string>& floatIds, size_t index) {
  if (!j.is_object()) return faulty("null", kInvalidRequest, "a request must be an object");
  Request r;
  if (auto id = j.find("id"); id != j.end()) {
    if (!id->is_null() && !id->is_string() && !id->is_number()) {
      return faulty("null", kInvalidRequest, "\"id\" must be a string, a number or null");
    }
    auto raw = floatIds.find(index);
    r.id = id->is_number_float() && raw != floatIds.end() ? raw->second : text::Dump(*id);
  }
  auto fail = [&r](int code, std::string message) {
    r.fault = Fault{code, std::move(message)};
    if (r.id.empty()) r.id = "null";  // a broken notification is still answered
    return std::move(r);
  };
  auto version = j.find("jsonrpc");
  if (version == j.end() || *version != "2.0") return fail(kInvalidRequest, "\"jsonrpc\" must be \"2.0\"");
  auto method = j.find("method");
  if (method == j.end() || !method->is_string()) return fail(kInvalidRequest, "\"method\" must be a string");
  r.method = method->get<std::string>();
  auto params = j.find("params");
  r.params = params == j.end() || params->is_null() ? Json::array() : *params;
  if (!r.params.is_array()) return fail(kInvalidParams, "\"params\" must be an array of arguments");
  return r;
}

bool hasFloatId(const Json& j) {
  auto id = j.is_object() ? j.find("id") : j.end();
  return j.is_object() && id != j.end() && id->is_number_float();
}

}  // namespace

Message Read(std::string_view message) {
  Message m;
  auto parsed = text::ParseJSON(message);
  if (!parsed) {
    m.requests.push_back(faulty("null", kParseError, parsed.error().message));
    return m;
  }
  const Json& j = *parsed;
  std::map<size_t, std::string> floatIds;
  bool anyFloat = hasFloatId(j);
  for (size_t i = 0; j.is_array() && i < j.size(); ++i) anyFloat = anyFloat || hasFloatId(j[i]);
  if (anyFloat) {
    FloatIds ids;
    Json::sax_parse(message.begin(), message.end(), &ids);
    floatIds = std::move(ids.texts);
  }
  if (!j.is_array()) {
    m.requests.push_back(readRequest(j, floatIds, 0));
    return m;
  }
  if (j.empty()) {
    m.requests.push_back(faulty("null", kInvalidRequest, "an empty batch"));
    return m;
  }
  m.batch = true;
  for (size_t i = 0; i < j.size(); ++i) m.requests.push_back(readRequest(j[i], floatIds, i));
  return m;
}

}  // namespace lumora::rpc

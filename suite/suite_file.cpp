#include "suite/suite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include <toml++/toml.h>

#include "handover/image.h"
#include "platform/cp437.h"
#include "platform/mbf.h"
#include "platform/runtime_error.h"

namespace glrate::suite {

namespace {

using handover::Kind;
using handover::Member;

constexpr long long kIntegerLow = std::numeric_limits<std::int16_t>::min();
constexpr long long kIntegerHigh = std::numeric_limits<std::int16_t>::max();
constexpr std::size_t kTextLimit = 32767;
constexpr int kClassEntryProgram = 2;  // fileNames (2)
constexpr int kWorksheetProgram = 3;   // fileNames (3)

struct NamedValue {
  std::string_view name;
  int value;
};

using screen::FieldTypeCode;
namespace flag = screen::field_flag;

constexpr NamedValue kFieldTypes[] = {
    {"integer", static_cast<int>(FieldTypeCode::IntegerField)},
    {"zero-based", static_cast<int>(FieldTypeCode::ZeroBasedIntegerField)},
    {"single", static_cast<int>(FieldTypeCode::SingleField)},
    {"text", static_cast<int>(FieldTypeCode::TextField)},
    {"prompt", static_cast<int>(FieldTypeCode::PromptOnlyField)},
    {"key", static_cast<int>(FieldTypeCode::SingleKeyField)},
};

constexpr NamedValue kFieldFlags[] = {
    {"rangeCheck", 1 << flag::rangeCheck},   {"displayOnly", 1 << flag::displayOnly},
    {"noCurrentValue", 1 << flag::noCurrentValue}, {"markChoices", 1 << flag::markChoices},
    {"singleSpacing", 1 << flag::singleSpacing},
};

template <std::size_t N>
std::optional<int> Lookup(const NamedValue (&table)[N], std::string_view name) {
  for (const NamedValue& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

template <std::size_t N>
std::string NamesOf(const NamedValue (&table)[N]) {
  std::string names;
  for (const NamedValue& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::kInteger:
      return "an integer";
    case Kind::kReal:
      return "a real";
    case Kind::kText:
      return "a text";
  }
  return "?";
}

std::string NodeKindName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "a text";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a real";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
  }
}

std::string Bounds(const Member& member) {
  std::string text = "(";
  for (int d = 0; d < member.dimensions; ++d) {
    text += (d ? ", 0.." : "0..") + std::to_string(member.upper[d]);
  }
  return text + ")";
}

// A member as the file writes it: a name, and indices in parentheses.
struct Reference {
  std::string name;
  std::vector<int> indices;
  bool indexed = false;
};

std::optional<Reference> ParseReference(std::string_view text) {
  Reference ref;
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
    ref.name += text[i++];
  }
  if (ref.name.empty() || std::isdigit(static_cast<unsigned char>(ref.name[0]))) return std::nullopt;
  skip_blanks();
  if (i == text.size()) return ref;
  if (text[i++] != '(') return std::nullopt;
  ref.indexed = true;
  for (;;) {
    skip_blanks();
    bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = std::min(value * 10 + (text[i++] - '0'), 1LL << 31);
    }
    if (i == digits) return std::nullopt;
    // An index this large is out of every member's bounds either way.
    ref.indices.push_back(static_cast<int>(std::clamp(negative ? -value : value, -1LL, 1LL << 30)));
    skip_blanks();
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (i < text.size() && text[i] == ')') break;
    return std::nullopt;
  }
  ++i;
  skip_blanks();
  if (i != text.size()) return std::nullopt;
  return ref;
}

// One UTF-8 character; toml++ has already refused text that is not UTF-8.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
  auto lead = static_cast<unsigned char>(text[i++]);
  int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = more == 0 ? lead : lead & (0x3F >> more);
  for (int k = 0; k < more && i < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return c;
}

// The build a program name of the block names: the programs find each
// other by file name, trimmed, without ".EXE" and without regard to case.
std::string BuildOfProgram(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string build(name);
  for (char& c : build) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  constexpr std::string_view kExe = ".exe";
  if (build.size() > kExe.size() && build.ends_with(kExe)) build.resize(build.size() - kExe.size());
  return build;
}

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

class SuiteFileReader {
 public:
  explicit SuiteFileReader(std::string name) : name_(std::move(name)) {}

  SuiteFile Run(std::string_view text) {
    toml::table root;
    try {
      root = toml::parse(text, name_);
    } catch (const toml::parse_error& error) {
      throw SuiteFileError(name_ + ":" + std::to_string(error.source().begin.line) + ": " +
                           std::string(error.description()));
    }

    const toml::node* build = root.get("build");
    if (build == nullptr) FailAt(1, "build", "missing: the file must name the class-entry build");
    const toml::value<std::string>* build_text = build->as_string();
    if (build_text == nullptr) Fail(*build, "build", "takes a text, not " + NodeKindName(*build));
    const handover::Layout* layout = handover::Layout::ForBuild(build_text->get());
    if (layout == nullptr) Fail(*build, "build", "'" + build_text->get() + "' is not a build of this system");

    SuiteFile suite(name_, build_text->get(), *layout);
    suite_ = &suite;

    for (auto&& [key, node] : root) {
      std::string_view name = key.str();
      if (name == "build") continue;
      if (name == "multiplierFile") {
        const toml::value<std::string>* file = node.as_string();
        if (file == nullptr) Fail(node, name, "takes a text, not " + NodeKindName(node));
        suite.multiplierFile_ = file->get();
      } else if (name == "block") {
        if (!node.is_table()) Fail(node, name, "must be a table of members");
      } else if (name == "prompt") {
        if (!node.is_array_of_tables()) Fail(node, name, "must be [[prompt]] tables");
      } else {
        Fail(node, name, "unknown setting (build, multiplierFile, [block] and [[prompt]] are known)");
      }
    }
    if (const toml::table* block = root["block"].as_table()) ReadBlock(*block);
    if (const toml::array* prompts = root["prompt"].as_array()) {
      for (const toml::node& prompt : *prompts) ReadPrompt(*prompt.as_table());
    }
    CheckMultiplierFile();
    CheckPrograms();
    return suite;
  }

 private:
  [[noreturn]] void FailAt(long long line, std::string_view what, const std::string& reason) const {
    throw SuiteFileError(name_ + ":" + std::to_string(line) + ": " + std::string(what) + ": " + reason);
  }
  [[noreturn]] void Fail(const toml::node& at, std::string_view what, const std::string& reason) const {
    FailAt(at.source().begin.line, what, reason);
  }

  handover::Image& Block() { return suite_->block_; }
  const handover::Layout& Layout() const { return suite_->block_.layout(); }

  // The entries of [block] in the order the file gives them, so that the
  // later of two entries that reach one element is the one that holds.
  void ReadBlock(const toml::table& block) {
    std::vector<std::pair<std::string_view, const toml::node*>> entries;
    for (auto&& [key, node] : block) entries.emplace_back(key.str(), &node);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      const toml::source_position& pa = a.second->source().begin;
      const toml::source_position& pb = b.second->source().begin;
      return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    for (const auto& [key, node] : entries) {
      std::optional<Reference> ref = ParseReference(key);
      if (!ref) Fail(*node, key, "not a member name (write name or \"name(i,j)\")");
      const Member& member = Resolve(*ref, *node, key, /*whole_table=*/true);
      std::vector<int> indices = ref->indexed ? ref->indices : std::vector<int>(member.dimensions, 0);
      Store(member, indices, *node, key);
    }
  }

  // The member a reference names, with its indices checked. A block entry
  // may name a whole table, meaning its first element; an address must name
  // one element.
  const Member& Resolve(const Reference& ref, const toml::node& at, std::string_view what, bool whole_table) {
    const Member* member = Layout().Find(ref.name);
    if (member == nullptr) {
      Fail(at, what, "unknown member: the " + std::string(Layout().Name()) + " layout has no '" + ref.name + "'");
    }
    if (!ref.indexed && (whole_table || member->dimensions == 0)) return *member;
    int given = static_cast<int>(ref.indices.size());
    if (given != member->dimensions) {
      Fail(at, what,
           "wrong number of indices: " + std::to_string(given) + " given, " + ref.name +
               (member->dimensions == 0 ? " is a scalar" : " has " + std::to_string(member->dimensions) + " " + Bounds(*member)));
    }
    if (member->ElementNumber(ref.indices) < 0) Fail(at, what, "index out of bounds: " + ref.name + Bounds(*member));
    return *member;
  }

  int PositionOf(const Member& member, const std::vector<int>& indices) const {
    return member.position + member.ElementNumber(indices) * handover::ElementSize(member.kind);
  }

  void Store(const Member& member, std::vector<int> indices, const toml::node& value, std::string_view what) {
    const toml::array* array = value.as_array();
    if (array == nullptr) {
      StoreElement(member, PositionOf(member, indices), value, what);
      return;
    }
    if (member.dimensions == 0) Fail(value, what, "an array for the scalar " + std::string(member.name));
    int last = member.dimensions - 1;
    int first = indices[last];
    for (std::size_t k = 0; k < array->size(); ++k) {
      const toml::node& element = *array->get(k);
      indices[last] = first + static_cast<int>(k);
      if (indices[last] > member.upper[last]) {
        Fail(element, what,
             "the array runs past the end of " + std::string(member.name) + Bounds(member) + " at element " +
                 std::to_string(k));
      }
      StoreElement(member, PositionOf(member, indices), element, what);
    }
  }

  void StoreElement(const Member& member, int position, const toml::node& value, std::string_view what) {
    switch (member.kind) {
      case Kind::kInteger:
        Block().SetIntAt(position, IntegerOf(value, what, member));
        break;
      case Kind::kReal:
        Block().SetRealAt(position, RealOf(value, what, member));
        break;
      case Kind::kText:
        Block().SetTextAt(position, TextOf(value, what, member));
        break;
    }
    suite_->written_.insert(position);
    lines_[position] = value.source().begin.line;
  }

  [[noreturn]] void WrongKind(const toml::node& value, std::string_view what, const Member& member) const {
    Fail(value, what,
         "wrong kind: " + std::string(member.name) + " takes " + KindName(member.kind) + ", not " + NodeKindName(value));
  }

  std::int16_t IntegerOf(const toml::node& value, std::string_view what, const Member& member) const {
    const toml::value<std::int64_t>* integer = value.as_integer();
    if (integer == nullptr) WrongKind(value, what, member);
    return Integer16(*integer, what);
  }

  std::int16_t Integer16(const toml::value<std::int64_t>& integer, std::string_view what) const {
    std::int64_t n = integer.get();
    if (n < kIntegerLow || n > kIntegerHigh) {
      Fail(integer, what, "out of range: " + std::to_string(n) + " is not an integer of -32768..32767");
    }
    return static_cast<std::int16_t>(n);
  }

  float RealOf(const toml::node& value, std::string_view what, const Member& member) const {
    if (!value.is_number()) WrongKind(value, what, member);
    return Single(value, what);
  }

  float Single(const toml::node& value, std::string_view what) const {
    double x = value.is_integer() ? static_cast<double>(value.as_integer()->get()) : value.as_floating_point()->get();
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<float>::max()) {
      Fail(value, what, "out of range: not a single");
    }
    return static_cast<float>(x);
  }

  std::string TextOf(const toml::node& value, std::string_view what, const Member& member) const {
    std::string bytes;
    if (const toml::value<std::string>* text = value.as_string()) {
      bytes = Encode(*text, what);
    } else if (const toml::table* encoded = value.as_table()) {
      bytes = EncodedText(*encoded, what);
    } else {
      WrongKind(value, what, member);
    }
    if (bytes.size() > kTextLimit) Fail(value, what, "out of range: a text holds at most 32767 bytes");
    return bytes;
  }

  std::string Encode(const toml::value<std::string>& text, std::string_view what) const {
    std::string_view utf8 = text.get();
    std::string bytes;
    std::size_t i = 0;
    while (i < utf8.size()) {
      char32_t c = NextCharacter(utf8, i);
      std::optional<unsigned char> byte = platform::UnicodeToCp437(c);
      if (!byte) Fail(text, what, "cannot be encoded: " + CodePoint(c) + " has no code page 437 form");
      bytes += static_cast<char>(*byte);
    }
    return bytes;
  }

  // The texts that are numbers in the form the record files keep them, and
  // texts that hold bytes no character of the file would give.
  std::string EncodedText(const toml::table& encoded, std::string_view what) const {
    if (encoded.size() != 1) Fail(encoded, what, "a text table takes exactly one of mbf, le16, bytes");
    std::string_view key;
    const toml::node* only = nullptr;
    for (auto&& [k, v] : encoded) key = k.str(), only = &v;
    const toml::node& node = *only;
    if (key == "mbf") {
      if (!node.is_number()) Fail(node, what, "wrong kind: mbf takes a number, not " + NodeKindName(node));
      float x = Single(node, what);
      try {
        return platform::FloatToMbf(x);
      } catch (const platform::RuntimeError&) {
        Fail(node, what, "out of range: no MBF single holds it");
      }
    }
    if (key == "le16") {
      const toml::value<std::int64_t>* integer = node.as_integer();
      if (integer == nullptr) Fail(node, what, "wrong kind: le16 takes an integer, not " + NodeKindName(node));
      return platform::Le16(Integer16(*integer, what));
    }
    if (key == "bytes") {
      const toml::array* array = node.as_array();
      if (array == nullptr) Fail(node, what, "wrong kind: bytes takes an array, not " + NodeKindName(node));
      std::string bytes;
      for (const toml::node& element : *array) {
        const toml::value<std::int64_t>* byte = element.as_integer();
        if (byte == nullptr || byte->get() < 0 || byte->get() > 255) {
          Fail(element, what, "out of range: bytes are integers of 0..255");
        }
        bytes += static_cast<char>(byte->get());
      }
      return bytes;
    }
    Fail(node, what, "unknown text encoding '" + std::string(key) + "' (mbf, le16 and bytes are known)");
  }

  void ReadPrompt(const toml::table& prompt) {
    const toml::node* number_node = prompt.get("number");
    if (number_node == nullptr) Fail(prompt, "prompt", "number missing");
    const toml::value<std::int64_t>* number_value = number_node->as_integer();
    if (number_value == nullptr) Fail(*number_node, "prompt", "number takes an integer, not " + NodeKindName(*number_node));
    const Member* texts = Layout().Find("promptText");
    const Member* attributes = Layout().Find("fieldAttr");
    if (texts == nullptr || attributes == nullptr) Fail(prompt, "prompt", "the layout has no prompt table");
    std::int64_t number = number_value->get();
    int rows = Layout().PromptRows();
    if (number < 0 || number >= rows) {
      Fail(*number_node, "prompt",
           "number " + std::to_string(number) + " is beyond the layout's " + std::to_string(rows) + " prompt rows (0.." +
               std::to_string(rows - 1) + ")");
    }
    int p = static_cast<int>(number);
    std::string what = "prompt " + std::to_string(p);
    if (!prompts_.insert(p).second) Fail(*number_node, what, "given twice");

    for (auto&& [key, node] : prompt) {
      std::string_view name = key.str();
      std::string field_what = what + " " + std::string(name);
      if (name == "number") continue;
      if (name == "text") {
        StoreElement(*texts, PositionOf(*texts, {p}), node, field_what);
        continue;
      }
      int column;
      std::int16_t value;
      if (name == "bound" || name == "choices" || name == "positions") {
        column = name == "bound" ? field::kBound : name == "choices" ? field::kChoices : field::kPositions;
        value = AddressOf(node, field_what);
      } else if (name == "maximum") {
        column = field::kMaximum;
        const toml::value<std::int64_t>* maximum = node.as_integer();
        if (maximum == nullptr) Fail(node, field_what, "wrong kind: takes an integer, not " + NodeKindName(node));
        value = Integer16(*maximum, field_what);
      } else if (name == "type") {
        column = field::kType;
        value = NameOf(node, field_what, kFieldTypes, "field type");
      } else if (name == "flags") {
        column = field::kFlags;
        const toml::array* flags = node.as_array();
        if (flags == nullptr) Fail(node, field_what, "wrong kind: takes an array of flag names, not " + NodeKindName(node));
        value = 0;
        for (const toml::node& flag : *flags) value = static_cast<std::int16_t>(value | NameOf(flag, field_what, kFieldFlags, "flag"));
      } else {
        Fail(node, what,
             "unknown prompt key '" + std::string(name) + "' (number, text, bound, choices, maximum, positions, type, flags)");
      }
      int position = PositionOf(*attributes, {p, column});
      Block().SetIntAt(position, value);
      suite_->written_.insert(position);
    }
  }

  template <std::size_t N>
  std::int16_t NameOf(const toml::node& node, std::string_view what, const NamedValue (&table)[N],
                      const std::string& kind) const {
    const toml::value<std::string>* name = node.as_string();
    if (name == nullptr) Fail(node, what, "wrong kind: a " + kind + " is a name, not " + NodeKindName(node));
    std::optional<int> value = Lookup(table, name->get());
    if (!value) Fail(node, what, "unknown " + kind + " '" + name->get() + "' (" + NamesOf(table) + ")");
    return static_cast<std::int16_t>(*value);
  }

  // A block element as the block's own tables refer to it.
  std::int16_t AddressOf(const toml::node& node, std::string_view what) {
    const toml::value<std::string>* text = node.as_string();
    if (text == nullptr) Fail(node, what, "wrong kind: takes a member element such as \"policyWords(21)\", not " + NodeKindName(node));
    std::optional<Reference> ref = ParseReference(text->get());
    if (!ref) Fail(node, what, "'" + text->get() + "' is not a member element (write \"name(i)\")");
    const Member& member = Resolve(*ref, node, what, /*whole_table=*/false);
    return static_cast<std::int16_t>(PositionOf(member, ref->indices) + handover::kBlockBase);
  }

  // Set is any value but 0, as the programs' start steps read it.
  void CheckMultiplierFile() const {
    const Member* in_use = Layout().Find("multiplierInUse");
    if (in_use == nullptr || in_use->kind != Kind::kInteger || !suite_->multiplierFile_.empty()) return;
    const int value = suite_->block_.IntAt(in_use->position);
    if (value == 0) return;
    FailAt(lines_.at(in_use->position), "multiplierInUse",
           "is " + std::to_string(value) + ", but the file names no multiplierFile");
  }

  // The class-entry program and the worksheet it switches to each refuse a
  // block of a layout they were not built for, and only once the user has
  // started rating; a name that is no build of this system (another
  // suite's program, a test's stand-in) cannot be judged here.
  void CheckPrograms() const {
    const Member* names = Layout().Find("fileNames");
    if (names == nullptr || names->kind != Kind::kText || names->dimensions != 1) return;
    for (int element : {kClassEntryProgram, kWorksheetProgram}) {
      if (element > names->upper[0]) continue;
      const int position = names->position + element * handover::ElementSize(Kind::kText);
      const std::string program = BuildOfProgram(suite_->block_.TextAt(position));
      const handover::Layout* takes = handover::Layout::ForBuild(program);
      if (takes == nullptr || handover::TakesBlockOf(*takes, Layout())) continue;
      const auto line = lines_.find(position);
      FailAt(line == lines_.end() ? 1 : line->second, "fileNames(" + std::to_string(element) + ")",
             program + " takes a block of the " + std::string(takes->Name()) + " layout, not the " +
                 std::string(Layout().Name()) + " layout of build " + suite_->build_ +
                 "; name a program of that layout, or change build");
    }
  }

  std::string name_;
  SuiteFile* suite_ = nullptr;
  std::map<int, long long> lines_;  // where each element written got its value
  std::set<int> prompts_;
};

SuiteFile::SuiteFile(std::string path, std::string build, const handover::Layout& layout)
    : path_(std::move(path)), build_(std::move(build)), block_(layout) {}

SuiteFile SuiteFile::Parse(std::string_view text, const std::string& name) {
  return SuiteFileReader(name).Run(text);
}

SuiteFile SuiteFile::Read(const std::string& path) {
  auto refuse = [&](int error) { return SuiteFileError(path + ": cannot be read: " + std::strerror(error)); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw refuse(errno);
  std::string text;
  struct stat st;
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw SuiteFileError(path + ": is a folder, not a suite file; name the suite file itself");
  }
  char chunk[1 << 16];
  while (error == 0) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  ::close(fd);
  if (error != 0) throw refuse(error);
  SuiteFile suite = Parse(text, path);
  if (!suite.multiplierFile_.empty()) {
    std::filesystem::path file(suite.multiplierFile_);
    if (file.is_relative()) suite.multiplierFile_ = (std::filesystem::path(path).parent_path() / file).string();
  }
  return suite;
}

bool SuiteFile::Sets(std::string_view member, std::initializer_list<int> indices) const {
  const Member* m = Layout().Find(member);
  if (m == nullptr) return false;
  int element = m->ElementNumber(std::span<const int>(indices.begin(), indices.size()));
  if (element < 0) return false;
  return written_.count(m->position + element * handover::ElementSize(m->kind)) > 0;
}

}  // namespace glrate::suite

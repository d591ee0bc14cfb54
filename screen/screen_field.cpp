#include "screen/screen_field.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "screen/bits.h"
#include "screen/choice_list.h"
#include "screen/hot_key_menu.h"
#include "screen/prompt_render.h"
#include "screen/resident_helper.h"
#include "screen/screen_output.h"
#include "screen/screen_title.h"

namespace glrate::screen {

namespace {

using platform::Console;
using platform::Keyboard;

// Bounds are singles, so an answer typed at a bound may come out a hair
// beyond it; this much is still taken as inside.
constexpr double kBoundTolerance = 0.00002f;
// Values closer than this are the same value.
constexpr double kSameValue = 0.0001f;

constexpr int kHotKeyMenuKey = 4;
constexpr int kHelperKey = 10;
constexpr std::string_view kHotKeyMenuCode = "|4\r";
constexpr std::string_view kHelperCode = "|0\r";
constexpr std::string_view kHotKeyMenuReply = "|4";
constexpr std::string_view kHelperReply = "|0";
constexpr std::string_view kShellReply = "|S";
constexpr char kCodeMark = '|';
constexpr char kEnter = platform::key::kEnter;
constexpr int kDigitBase = '0';
constexpr int kLargestCharacter = 255;
// An integer answer must fit the 2-byte variable before it is rounded.
constexpr double kLargestInteger = 32767;
// A one-key answer is enough while every answer is a single digit.
constexpr int kLargestOneKeyValue = 9;

enum class Verdict { kDone, kInvalid, kStartOver };

// What one pass of the call knows of its prompt and its value.
struct Field {
  int prompt = 0;
  int boundAddress = 0;
  int choiceList = 0;
  int maximum = 0;
  int positionTable = 0;
  FieldTypeCode type = FieldTypeCode::IntegerField;
  int flags = 0;
  int m = 0;
  bool valuePlace = false;
  bool hotKeyMenu = false;
  double current = 0;
  std::string currentText;
  RenderState render;
  int inputRow = 1;

  bool Flag(int bit) const { return BitTest(flags, bit) != 0; }
  bool HasList() const { return choiceList != 0; }
  bool IsNumber() const { return type <= FieldTypeCode::SingleField; }
  bool IsInteger() const { return type <= FieldTypeCode::ZeroBasedIntegerField; }
  int TypeNumber() const { return static_cast<int>(type); }
  int Position() const { return boundAddress - handover::kBlockBase; }
};

// A type no caller uses is taken as the plainest number field.
FieldTypeCode TypeOf(int code) {
  if (code < static_cast<int>(FieldTypeCode::IntegerField) || code > static_cast<int>(FieldTypeCode::SingleKeyField)) {
    return FieldTypeCode::IntegerField;
  }
  return static_cast<FieldTypeCode>(code);
}

int Colour(ScreenCallBlock& block, int entry) { return block.screenColors[entry]; }

double LowerBound(ScreenCallBlock& block) { return static_cast<float>(*block.lowerBound); }
double UpperBound(ScreenCallBlock& block) { return static_cast<float>(*block.upperBound); }

bool OutsideBounds(ScreenCallBlock& block, double v) {
  return v + kBoundTolerance < LowerBound(block) || v - kBoundTolerance > UpperBound(block);
}

void ReadCurrentValue(ScreenCallBlock& block, Field& f) {
  if (!f.valuePlace) return;
  switch (f.type) {
    case FieldTypeCode::IntegerField:
    case FieldTypeCode::ZeroBasedIntegerField:
      f.current = block.image.IntAt(f.Position()) + f.TypeNumber();
      break;
    case FieldTypeCode::SingleField:
      f.current = block.image.RealAt(f.Position());
      break;
    case FieldTypeCode::TextField:
      f.currentText = block.image.TextAt(f.Position());
      return;
    default:
      return;
  }
  // A value the field could not have been given shows as none.
  if (!f.Flag(field_flag::rangeCheck)) {
    if (f.m != 0 && f.current > f.m) f.current = 0;
  } else if (OutsideBounds(block, f.current)) {
    f.current = 0;
  }
}

// Everything the user sees before answering: the prompt, its extra lines,
// the current value and the choice list.
Field ShowField(ScreenCallBlock& block, platform::Machine& machine) {
  Console& console = machine.console();
  Keyboard& keyboard = machine.keyboard();
  console.Color(Colour(block, screen_color::normal));

  Field f;
  f.render.margin = console.Column();
  f.prompt = *block.promptNumber;
  f.boundAddress = block.fieldAttr(f.prompt, field_attr::boundAddress);
  f.choiceList = block.fieldAttr(f.prompt, field_attr::choiceList);
  f.maximum = block.fieldAttr(f.prompt, field_attr::maximum);
  f.positionTable = block.fieldAttr(f.prompt, field_attr::positionTable);
  f.type = TypeOf(block.fieldAttr(f.prompt, field_attr::fieldType));
  f.flags = block.fieldAttr(f.prompt, field_attr::fieldFlags);
  f.m = std::abs(f.maximum);
  f.valuePlace = f.boundAddress != 0 && !f.Flag(field_flag::noCurrentValue);

  keyboard.ShowSoftKeyLine(false);
  f.hotKeyMenu = platform::Environment(kHotKeyMenuEnvironment) == "0";
  keyboard.SetSoftKey(kHotKeyMenuKey, kHotKeyMenuCode);
  keyboard.SetSoftKey(kHelperKey, kHelperCode);

  RenderPrompt(block, console, static_cast<std::string>(block.promptText[f.prompt]), f.render);
  // A negative member marks a line shown in this call: F2 and F3 are taken
  // only while theirs is.
  for (handover::IntTable* line : {&block.extraLine, &block.F2Line, &block.F3Line}) {
    const int row = **line;
    if (row <= 0) continue;
    RenderPrompt(block, console, static_cast<std::string>(block.promptText[row]), f.render);
    **line = -row;
  }

  ReadCurrentValue(block, f);

  f.inputRow = console.Row();
  *block.inputRow = f.inputRow;
  if (f.HasList() && f.type != FieldTypeCode::TextField) {
    ChoiceList list;
    list.count = f.m;
    list.firstText = f.choiceList;
    list.positionTable = f.positionTable;
    list.markChoices = f.Flag(field_flag::markChoices);
    list.singleSpacing = f.Flag(field_flag::singleSpacing);
    list.markMask = *block.markMask;
    list.current = f.current;
    f.inputRow = DrawChoiceList(block, console, list, f.inputRow, f.render.margin);
    *block.inputRow = f.inputRow;
  } else {
    console.Color(Colour(block, screen_color::normal));
  }
  return f;
}

bool ReadsOneKey(ScreenCallBlock& block, const Field& f) {
  if (f.type == FieldTypeCode::SingleKeyField) return true;
  if (!f.IsNumber()) return false;
  if (f.Flag(field_flag::displayOnly)) return false;
  if (!f.HasList() && f.type == FieldTypeCode::SingleField) return false;
  if (!f.Flag(field_flag::rangeCheck)) return f.m <= kLargestOneKeyValue;
  return !(UpperBound(block) > kLargestOneKeyValue || LowerBound(block) < 0);
}

// A reply code is "|" and one more key; the carriage return that a soft key
// types after it would otherwise be taken as the next field's answer.
std::string ReadOneKey(Keyboard& keyboard) {
  std::string reply = keyboard.WaitKey();
  if (reply == std::string(1, kCodeMark)) {
    reply += keyboard.WaitKey();
    keyboard.PollKey();
  }
  return reply;
}

void ShowCurrentDigit(ScreenCallBlock& block, Console& console, const Field& f) {
  if (f.HasList() || f.current == 0 || f.type == FieldTypeCode::SingleKeyField) return;
  const int code = platform::RoundToInteger(f.current) + kDigitBase;
  if (code < 0 || code > kLargestCharacter) return;
  console.Color(Colour(block, screen_color::highlight));
  console.Print(std::string(1, static_cast<char>(code)));
  console.Color(Colour(block, screen_color::normal));
}

std::string DefaultText(const Field& f) {
  if (f.type == FieldTypeCode::TextField) return f.currentText;
  if (std::fabs(f.current) > kSameValue && !f.HasList() && f.valuePlace) {
    return platform::NumberTextTrimmed(static_cast<float>(f.current));
  }
  return {};
}

// The reply as the number rules read it: "$" and "," are only the way the
// amount was written.
void BlankAmountMarks(std::string& reply) {
  for (char& c : reply) {
    if (c == '$' || c == ',') c = ' ';
  }
}

// Nothing for a number past every double: no field can hold it.
std::optional<double> AmountOf(std::string reply) {
  BlankAmountMarks(reply);
  return platform::ValInRange(reply);
}

Verdict NumberRules(ScreenCallBlock& block, const Field& f, std::string& reply) {
  BlankAmountMarks(reply);
  const std::optional<double> amount = platform::ValInRange(reply);
  if (!amount) return Verdict::kInvalid;
  const double v = *amount;
  if (f.IsInteger() && std::fabs(v) > kLargestInteger) return Verdict::kInvalid;
  // Past the largest single the answer has no value to store, nor does a
  // caller that reads the reply itself have one to take.
  if (f.type == FieldTypeCode::SingleField && std::fabs(v) > FLT_MAX) return Verdict::kInvalid;
  if (f.Flag(field_flag::rangeCheck)) {
    if (OutsideBounds(block, v)) return Verdict::kInvalid;
  } else if (f.maximum != 0) {
    const double lowest = f.maximum > 0 ? 1 : 0;
    if (v < lowest || v > f.m) return Verdict::kInvalid;
  }
  if (!f.Flag(field_flag::noCurrentValue) && std::fabs(v - f.current) < kSameValue) {
    *block.valueChanged = 0;
    return Verdict::kDone;
  }
  if (f.boundAddress == 0) return Verdict::kDone;
  if (f.type == FieldTypeCode::SingleField) {
    block.image.SetRealAt(f.Position(), static_cast<float>(v));
  } else {
    block.image.SetIntAt(f.Position(), platform::RoundToInteger(v - f.TypeNumber()));
  }
  return Verdict::kDone;
}

Verdict TextRules(ScreenCallBlock& block, const Field& f, std::string& reply, std::string defaultText) {
  reply = platform::RTrim(reply);
  if (f.maximum == 0) defaultText = platform::RTrim(defaultText);
  if (f.maximum != 0 && static_cast<int>(reply.size()) != f.m) {
    if (f.maximum > 0) return Verdict::kInvalid;
    reply = platform::PadRight(reply, f.m);
  }
  if (reply == defaultText) *block.valueChanged = 0;
  return Verdict::kDone;
}

Verdict HandleReply(ScreenCallBlock& block, platform::Machine& machine, const Field& f, std::string& reply,
                    const std::string& defaultText) {
  const std::string codeF1 = *block.replyCodeF1;
  *block.valueChanged = reply == codeF1 ? 0 : -1;

  const std::size_t mark = reply.find(kCodeMark);
  if (mark != std::string::npos) {
    if (reply == codeF1) return Verdict::kDone;
    const std::pair<handover::TextTable*, handover::IntTable*> lineCodes[] = {
        {&block.replyCodeF2, &block.F2Line}, {&block.replyCodeF3, &block.F3Line}};
    for (auto [code, line] : lineCodes) {
      if (reply != static_cast<std::string>(**code)) continue;
      if (**line >= 0) return Verdict::kInvalid;
      *block.valueChanged = 0;
      return Verdict::kDone;
    }
    if (reply == kHotKeyMenuReply) {
      if (!f.hotKeyMenu) return Verdict::kInvalid;
      HotKeyMenu(machine);
      return Verdict::kStartOver;
    }
    if (reply == kHelperReply) {
      // The helper answers nothing itself; the field still wants its answer.
      CallResidentHelper(machine);
      return Verdict::kInvalid;
    }
    if (reply == kShellReply) {
      machine.Shell();
      return Verdict::kStartOver;
    }
    reply.erase(mark);
  }

  // What the user typed replaces the start of the default shown under it.
  if (reply.size() < defaultText.size()) reply += defaultText.substr(reply.size());

  // Read as the number rules read it, so that "1,250" typed over a 1 is not
  // mistaken for the 1.
  const auto sameAmount = [&] {
    const std::optional<double> amount = AmountOf(reply);
    return amount && std::fabs(*amount - f.current) < kSameValue;
  };
  if (f.valuePlace && std::fabs(f.current) > kSameValue &&
      (reply == std::string(1, kEnter) || reply.empty() || sameAmount())) {
    *block.valueChanged = 0;
    return Verdict::kDone;
  }
  if (f.IsNumber()) return NumberRules(block, f, reply);
  if (f.type == FieldTypeCode::TextField) return TextRules(block, f, reply, defaultText);
  return Verdict::kDone;
}

// Reads the answer and judges it, as often as it takes to get one the field
// accepts; the prompt and the list stay as they are meanwhile.
Verdict AskField(ScreenCallBlock& block, platform::Machine& machine, const Field& f) {
  Console& console = machine.console();
  for (;;) {
    *block.valueChanged = 0;
    console.Locate(f.inputRow, f.render.margin);
    if (f.type == FieldTypeCode::PromptOnlyField) return Verdict::kDone;

    std::string reply;
    std::string defaultText;
    if (ReadsOneKey(block, f)) {
      ShowCurrentDigit(block, console, f);
      reply = ReadOneKey(machine.keyboard());
    } else {
      defaultText = DefaultText(f);
      const std::string prefix = *block.inputPrefix;
      if (f.Flag(field_flag::displayOnly)) {
        PrintInAnswerArea(console, std::string(prefix.size(), ' ') + defaultText);
        return Verdict::kDone;
      }
      console.Color(Colour(block, screen_color::highlight));
      PrintInAnswerArea(console, prefix + defaultText);
      console.Color(Colour(block, screen_color::normal));
      console.Locate(f.inputRow, f.render.margin + static_cast<int>(prefix.size()));
      reply = machine.keyboard().ReadLine(console);
    }

    const Verdict verdict = HandleReply(block, machine, f, reply, defaultText);
    *block.replyText = reply;
    if (verdict != Verdict::kInvalid) return verdict;
    // No message: the answer area is blanked and the field asked again.
    console.Locate(f.inputRow, f.render.margin);
    PrintInAnswerArea(console, std::string(reply.size() + 2, ' '));
  }
}

}  // namespace

void ScreenField(ScreenCallBlock& block, platform::Machine& machine) {
  for (;;) {
    const Field field = ShowField(block, machine);
    if (AskField(block, machine, field) != Verdict::kStartOver) break;
    // After the shell or the menu the screen is not the field's any more:
    // the whole field is drawn again, extra lines included.
    for (handover::IntTable* line : {&block.extraLine, &block.F2Line, &block.F3Line}) {
      **line = std::abs(static_cast<int>(**line));
    }
    ClearWorkArea(machine.console());
  }
  *block.extraLine = 0;
  *block.F2Line = 0;
  *block.F3Line = 0;
  machine.console().Color(Colour(block, screen_color::normal));
}

}  // namespace glrate::screen

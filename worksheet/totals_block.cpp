// The totals block: the subline totals table, the coverage names, the
// special combined minimum, the total premium and the memo.
#include <string>

#include "platform/print_using.h"
#include "worksheet/worksheet_output.h"

namespace glrate::worksheet {
namespace {

constexpr int kSpecialMinimumFlag = 28;  // policyWords (28)
constexpr int kSpecialMinimum = 20;      // totals (20)
constexpr int kTotalChange = 31;
constexpr int kTotalPremium = 35;
constexpr int kMinimumStands = 2;
// The headings end where the columns end: a name of 18 characters and fields of 10, 10 and 12
// reach 28, 38 and 50, under Premium, MinPrem and Total. A change to a format or to a name's
// length needs a change here too.
constexpr std::string_view kHeading = "Subline              Premium   MinPrem       Total               ";
// Indexed by subline number, and the codes in brackets do not run in that order.
constexpr std::string_view kSublineNames[] = {"Premises/Ops (334)", "Prod/Com Ops (336)", "Own/Con/Prot (335)"};

std::string Using(std::string_view format, float x) { return platform::FormatUsing(format, platform::UsingItem(x)); }

}  // namespace

void PrintTotalsBlock(WorksheetOutput& out) {
  PrintSublineTotals(out);
  PrintCoverageNames(out);
  PrintSpecialCombinedMinimum(out);
  PrintTotalPremium(out);
  PrintMemo(out);
}

void PrintSublineTotals(WorksheetOutput& out) {
  handover::Image& b = out.block();
  out.Reserve(-2);
  out.Colour(1);
  out.Device(0);
  out.Line("Subline Totals");
  out.Colour(0);
  out.DeviceLine(1);
  out.Reserve(1);
  out.Device(2);
  out.Line(std::string(kHeading) + (out.ReturnPremiumMode() ? "" : "   RP/AP"));
  out.DeviceLine(3);
  for (int s = 0; s <= 2; ++s) {
    const int status = b.Int("policyWords", {s});
    // Status 6 is listed too, since a removed subline can still have a return premium.
    if (status < 1 || status > 6) continue;
    out.Reserve(2);
    // The MP mark and its blank substitute are both 12 characters wide, which keeps the RP/AP
    // amount in its column.
    std::string line = std::string(kSublineNames[s]) + Using("##########", b.Real("totals", {4 * s})) +
                       Using("##########", b.Real("totals", {4 * s + 1})) +
                       Using("$$##,###,###", b.Real("totals", {4 * s + 2})) +
                       (b.Int("sublineResultWords", {s, 1}) == kMinimumStands ? " MP         " : "            ");
    if (!out.ReturnPremiumMode()) line += Using("$$#,###,###", b.Real("totals", {4 * s + 3}));
    out.Line(line);
    out.Line();
  }
}

void PrintSpecialCombinedMinimum(WorksheetOutput& out) {
  handover::Image& b = out.block();
  out.Reserve(7);
  // ComputePolicyTotals sets this flag to 1 only for a special minimum above 0. The seven lines
  // reserved match the seven printed below.
  if (b.Int("policyWords", {kSpecialMinimumFlag}) != 1) return;
  const std::string rule(80, '-');
  out.Line(rule);
  out.Line();
  out.Line("Special Combined Minimum   " + Using("$$#,###,###", b.Real("totals", {kSpecialMinimum})));
  out.Line();
  out.Line(rule);
  out.Line();
  out.Line();
}

void PrintTotalPremium(WorksheetOutput& out) {
  handover::Image& b = out.block();
  const bool cents = out.rules().AmountsInCents;
  out.Reserve(4, 5);
  out.Colour(1);
  out.DeviceLine(0);
  out.Line("Total Premium" + Using(cents ? "$$##,###,###.## " : "$$##,###,### ", b.Real("totals", {kTotalPremium})));
  if (!out.ReturnPremiumMode()) {
    out.Reserve(1);
    out.Line();
    std::string label = b.Text("changeTotalLabel");
    // The first character is dropped and the rest padded to 7, because "Total " plus 7 characters
    // is as long as "Total Premium" and the two amounts then line up. A label of one character or
    // none becomes 7 blanks.
    label = label.size() > 1 ? label.substr(1) : std::string();
    if (label.size() < 7) label.resize(7, ' ');
    out.Print("Total " + label + Using(cents ? "$$##,###,###.##" : "$$##,###,###", b.Real("totals", {kTotalChange})));
  }
  out.Colour(0);
  // Ends the line that Print left open; in return premium mode it gives an empty line.
  out.Line();
  out.DeviceLine(1);
}

}  // namespace glrate::worksheet

// TForm8: the deals as a chart, per month or per week, and a bar narrowing the grid.
#include <algorithm>

#include "app/app.h"
#include "html/tform6.h"
#include "sales/tform8.h"
#include "util/files.h"
#include "util/helpers.h"

using namespace sales;

// Sets up the chart's commands and texts; "Koko aika" is made with false here, and chart_update
// later sets its enabled state to whether a bar narrows the grid.
void TForm8::init_chart() {
  kaavio = make_button("Kaavio");
  kaavio_hint =
      "N\xe4yt\xe4 listan kaupat kaaviona kuukausittain tai viikoittain. Pylv\xe4st\xe4 "
      "napsauttamalla lista rajautuu sen ajanjaksoon.";
  chart.jakso.caption = "Jakso";
  chart.jakso.items = {"Kuukausittain", "Viikoittain"};
  chart.jakso.item_index = 0;
  chart.kaikki = make_button("Koko aika", false);
  chart.kaikki_hint = "N\xe4yt\xe4 listassa taas koko aika, jolta kaavio on piirretty.";
  chart.tallenna = make_button("Tallenna kuvana..");
  chart.tallenna_hint = "Tallenna kaavio PNG-kuvaksi.";
  chart.tulosta = make_button("Tulosta..");
  chart.tulosta_hint = "Tulosta kaavio ja sen luvut.";
  chart.sulje = make_button("Sulje");
}

// The update has to follow the show, because chart_update does nothing while the chart is hidden.
void TForm8::kaavioClick() {
  chart.visible = true;
  chart_update();
}

void TForm8::chartSuljeClick() { chart.visible = false; }

void TForm8::chart_update() {
  // A fetch fills the rows as it goes: the chart follows when it ends.
  if (!chart.visible || busy) return;
  // The filter is read from the current lists; it is compared with what a bar click last put there
  // to tell whether that bar's narrowing still stands.
  SalesFilter f = current_filter();
  // The date lists changed by hand since a bar was chosen: that choice is over.
  if (chart.narrowed && (f.from != chart.narrowed_from || f.to != chart.narrowed_to)) {
    chart.narrowed = false;
    chart.hovered = -1;
  }
  // While a bar narrows the grid, the chart is still built over the range saved before the click,
  // so every bar of the whole period stays drawn and not only the chosen one.
  if (chart.narrowed) {
    f.from = chart.before.from;
    f.to = chart.before.to;
  }
  const ChartPeriod period = chart.jakso.item_index == 1 ? ChartPeriod::Week : ChartPeriod::Month;
  SalesChartData data = aggregate_sales(sg, f, period);
  // The revision only moves when the data, period or mode really changed; the hovered index is
  // dropped then because the same number may name another bar.
  if (data != chart.data || period != chart.period || sold_mode() != chart.sold) {
    chart.data = std::move(data);
    chart.period = period;
    chart.sold = sold_mode();
    chart.hovered = -1;
    ++chart.revision;
  }
  chart.selected = -1;
  // The chosen bar is found again by clipping each bar to the saved range, the same way
  // chartBarClick set the lists, and comparing with what the lists then held.
  if (chart.narrowed)
    for (std::size_t i = 0; i < chart.data.bars.size(); ++i) {
      const ChartBar& b = chart.data.bars[i];
      if (std::max(b.from, chart.before.from) == chart.narrowed_from &&
          std::min(b.to, chart.before.to) == chart.narrowed_to)
        chart.selected = static_cast<int>(i);
    }
  chart.kaikki.enabled = chart.narrowed;
  chart.title = std::string(sold_mode() ? "Myydyt kohteet" : "Ostetut kohteet") +
                (period == ChartPeriod::Week ? " viikoittain" : " kuukausittain");
  chart.caption = chart.title;
  // A hovered bar's details win over the selected bar's; with neither, the totals line shows.
  const int shown = chart.hovered >= 0 ? chart.hovered : chart.selected;
  if (shown >= 0 && shown < static_cast<int>(chart.data.bars.size())) {
    chart.tiedot.caption =
        chart_bar_hint(chart.data.bars[static_cast<std::size_t>(shown)], period, sold_mode());
  } else {
    chart.tiedot.caption = "Yhteens\xe4 " + finnish_integer(chart.data.deals) + " kpl, " +
                           finnish_euros(chart.data.cents) +
                           "\r\nPylv\xe4st\xe4 napsauttamalla lista rajautuu sen ajanjaksoon.";
    if (chart.data.bars.empty())
      chart.tiedot.caption = "Listalla ei ole kauppoja, jotka n\xe4kyv\xe4t valinnoilla.";
  }
}

void TForm8::chartJaksoClick() { chart_update(); }

void TForm8::chartBarHover(int bar) {
  chart.hovered = bar >= 0 && bar < static_cast<int>(chart.data.bars.size()) ? bar : -1;
  chart_update();
}

void TForm8::chartBarClick(int bar) {
  chart_update();
  // The update comes first so that `bar` is checked against the bars as they are now; a click on
  // the bar already chosen widens the grid back instead.
  if (busy || bar < 0 || bar >= static_cast<int>(chart.data.bars.size())) return;
  if (bar == chart.selected) {
    chartKaikkiClick();
    return;
  }
  // The wide range is saved only on the first narrowing, so a second bar is clipped to the
  // original range and not to the previous bar's period.
  if (!chart.narrowed) chart.before = current_filter();
  const ChartBar& b = chart.data.bars[static_cast<std::size_t>(bar)];
  set_date_lists(std::max(b.from, chart.before.from), std::min(b.to, chart.before.to));
  // What the lists could hold (a year before the first one cannot be chosen).
  const SalesFilter now = current_filter();
  // The lists' actual values are kept, not the bar's, so the comparison in chart_update does not
  // end the narrowing at once.
  chart.narrowed = true;
  chart.narrowed_from = now.from;
  chart.narrowed_to = now.to;
  apply_sales_filter();
  // After the view is rebuilt the selection moves to its first row.
  sg2SelectCell(sg2.current_col, 1);
  chart_update();
}

void TForm8::chartKaikkiClick() {
  if (busy || !chart.narrowed) return;
  set_date_lists(chart.before.from, chart.before.to);
  chart.narrowed = false;
  apply_sales_filter();
  sg2SelectCell(sg2.current_col, 1);
  chart_update();
}

void TForm8::chartTallennaClick(const std::string& png) {
  App& a = app();
  // With no picture there is nothing to save, and no dialog opens.
  if (png.empty()) return;
  FileDialogRequest request;
  request.filter = "PNG-kuva|*.png";
  request.default_ext = "png";
  request.initial_dir = list_file_folder.empty() ? a.data_folder : list_file_folder;
  request.file_name = sold_mode() ? "myydyt.png" : "ostetut.png";
  const FileDialogAnswer answer = a.dialogs().save_file(request);
  if (!answer.accepted) return;
  const std::string& name = answer.file_name;
  // Any answer but Yes, Cancel included, leaves the existing file as it is.
  if (file_exists(name) && a.dialogs().message("Tiedosto on jo olemassa!\r\rKorvataanko " + name,
                                               DialogButtons::YesNoCancel) != DialogResult::Yes)
    return;
  if (!write_file_atomic(name, png))
    a.dialogs().show_message("Tiedostoa " + name + " ei voi luoda.");
}

void TForm8::chartTulostaClick(const std::string& png) {
  if (busy) return;
  // The update comes first so the printed title, period and figures match the current rows and
  // filter.
  chart_update();
  app().form6().tulosta(chart_print_html(chart.title, png, chart.data, chart.period, chart.sold),
                        8);
}

#pragma once
// The website's list of deals that wait for the user's feedback, read from its page.
#include <string>
#include <string_view>
#include <vector>

struct FeedbackRequestRow {
  std::string purchase_id;  // all digits
  std::string item;         // listing number
  std::string title;
  std::string role;  // the counterparty's role as the page shows it
  std::string user;  // the counterparty's user name
  std::string name;  // the counterparty's name
};

// Reads the rows of the page (line breaks and tabs already removed): the layout with the
// deal's check box before the listing link, else the layout with the link before the
// selection button. Each row's deal id comes from its own check box or button, its role,
// user and name from its part of the page; a row whose id is missing or not all digits is
// left out.
std::vector<FeedbackRequestRow> read_feedback_requests(std::string_view page);

// Quantum View subscription events (QVEvents XML service), page by page.
#include "ups/carrier.h"
#include "ups/service/locate/xml_service.h"
#include "ups/service/subscription/subscription.h"

namespace zv::ups {

shipping::OpResult Carrier::GetSubscription() {
  const shipping::Params p = request_.Params;
  std::string bookmark = p.Bookmark;
  shipping::OpResult r;
  shipping::Events events;
  for (int page = 0; page < subscription::kMaxPages; ++page) {
    // Never sent twice: the carrier marks the files it hands out as read.
    xmlservice::Outcome ex = xmlservice::Post(xmlservice::kQVEventsPath, p,
                                              subscription::BuildQuantumViewRequest(p, bookmark),
                                              xmlservice::Replay::kNever);
    if (ex.Error) {
      // Nothing read yet: the operation failed. After a page was read its
      // events are gone at the carrier, so they stay, and the entry says
      // where to resume.
      if (page == 0) {
        r.Err = *ex.Error;
        return r;
      }
      events.Errors.push_back(ErrorEntry(subscription::PageNotRead(page + 1, *ex.Error, bookmark), "Error"));
      break;
    }
    r.Response.Transactions.push_back(ex.Transaction);
    std::string why;
    auto answer = subscription::QuantumViewResponse::Parse(ex.Body, &why);
    if (!answer) {
      // The pages read so far stay; the entry says where reading stopped.
      events.Errors.push_back(ErrorEntry(
          subscription::ResumeWith(xmlservice::UnreadableAnswer("Quantum View", ex, why), bookmark), "Error"));
      break;
    }
    subscription::SimplifyEvents(*answer, events);
    if (answer->Bookmark.empty()) break;
    bookmark = answer->Bookmark;
  }
  r.Response.Data = std::move(events);
  return r;
}

}  // namespace zv::ups

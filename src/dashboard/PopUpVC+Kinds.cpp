/*
 * Holds one row for each status pop-up kind: its title, its message, whether the reason row shows,
 * the endpoint Submit posts to, the notification posted on an "OK" reply, and how long the reply's
 * message shows. detailsOf finds a kind's row by its position in the table. Accept, en route and
 * arrived all post to the same client-status endpoint. Only client rejection and end of shift show
 * the reason row. The two route kinds show their message for 0.6 seconds and the others for 1.3.
 */
#include "dashboard/PopUpVC+Kinds.h"

#include "model/NotificationNames.h"

namespace {

// Indexed by the kind's value minus one.
const PopUpKindDetails kKinds[] = {
    {PopUpKind::rejectRoute, "Reject Full Route",
     "Your are selecting to Rejecting your entire route and all orders for today. Please enter your explanation "
     "below and tap submit",
     false, "dashboardrejectedallroute", NotificationName::allRejected, 0.6},
    {PopUpKind::acceptRoute, "Accept Full Route",
     "Your are selecting to Accepting your entire route and all orders for today. Please enter your explanation "
     "below and tap submit",
     false, "dashboardacceptedallroute", NotificationName::allAccepted, 0.6},
    {PopUpKind::acceptClient, "Accept Client",
     "Your are selecting to ACCEPT this client. please enter your explanation below and tap submit.", false,
     "dashboardclientorderstatus", NotificationName::individualAccept, 1.3},
    {PopUpKind::rejectClient, "Reject Client",
     "Your are selecting to REJECT this client. please enter your explanation below and tap submit.", true,
     "dashboardclientrejected", NotificationName::individualReject, 1.3},
    {PopUpKind::enRoute, "En Route",
     "Your are selecting to change status to EnRoute for this client. please enter your explanation below and tap "
     "submit.",
     false, "dashboardclientorderstatus", NotificationName::enRoute, 1.3},
    {PopUpKind::arrived, "Arrived",
     "Your are selecting to change status to Arrived for this client. please enter your explanation below and tap "
     "submit.",
     false, "dashboardclientorderstatus", NotificationName::arrived, 1.3},
    {PopUpKind::endShift, "End Shift",
     "Tavu will mark all uncollected orders on your route for today as Rejected.  Please add your notes and "
     "confirm.",
     true, "Endshift", NotificationName::endShift, 1.3},
};

}  // namespace

// The table's order must follow the enum's values: a kind whose value is 3 reads kKinds[2], the
// third row. A new kind therefore needs its row at the position its value gives, or every kind
// after it reads the wrong text and endpoint.
const PopUpKindDetails& detailsOf(PopUpKind kind) { return kKinds[static_cast<int>(kind) - 1]; }

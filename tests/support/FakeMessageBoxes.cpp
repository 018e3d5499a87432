/*
 * Each request is logged before the whileOpen hook runs, then answered from the front of the
 * queue, or Ok.
 */
#include "support/FakeMessageBoxes.h"

namespace nelumo::test {

MessageResult FakeMessageBoxes::Show(const MessageBoxRequest& request) {
    shown.push_back(request);
    if (whileOpen)
        whileOpen(request);
    if (answers.empty())
        return MessageResult::Ok;
    MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace nelumo::test

/*
 * Emits changed only on a real transition; setting the same value again stays silent.
 */
#include "SimNetworkPath.h"

void SimNetworkPath::setSatisfied(bool satisfied) {
    if (m_satisfied == satisfied) {
        return;
    }
    m_satisfied = satisfied;
    emit changed(satisfied);
}

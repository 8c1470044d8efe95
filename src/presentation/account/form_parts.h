#pragma once

// The form pieces moved to the shared controls; this name stays for the account forms.
#include "core/widgets/form_parts.h"

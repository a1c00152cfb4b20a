# The component's registration, in one place: the generated header (code,
# hosts, tests) and the bundle's Info.plist both come from these.
set(TAVELMORINE_AU_TYPE "aufx")
set(TAVELMORINE_AU_SUBTYPE "Tvlm")
set(TAVELMORINE_AU_MANUFACTURER "Qnbt")
set(TAVELMORINE_AU_NAME "quennibolt: Tavelmorine")
set(TAVELMORINE_AU_VERSION 65536)  # 1.0.0
set(TAVELMORINE_AU_ENTRY "TavelmorineEntry")

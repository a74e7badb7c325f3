#pragma once
// Registration of the USB cable records with the meta-type system, shared by the USB cable tool
// and script plugins so that both processes know them under the same names.

// "Core::UsbCableSettings" and "Core::UsbCableResult" with the aliases "UsbCableSettings" and
// "UsbCableResult" and stream operators under the aliases; only the first call registers.
void registerUsbCableMetaTypes();

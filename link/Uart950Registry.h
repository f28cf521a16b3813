// Registers of the bridge's 16C950-compatible UART, under the names Linux's
// serial_reg.h gives them, and the one place where a register number becomes a byte
// offset of the card's BAR05 window (the bridge lays its UART registers 4 bytes apart).
#pragma once

#include <cstdint>

#include "access/U_KxType.h"

namespace uart950 {

// Register numbers (before scaling to the window's stride).
inline constexpr uint32_t UART_RX = 0;   // in:  receive holding register (RHR)
inline constexpr uint32_t UART_TX = 0;   // out: transmit holding register (THR)
inline constexpr uint32_t UART_DLL = 0;  // out: divisor latch low, while LCR has DLAB set
inline constexpr uint32_t UART_IER = 1;  // out: interrupt enable
inline constexpr uint32_t UART_DLM = 1;  // out: divisor latch high, while LCR has DLAB set
inline constexpr uint32_t UART_FCR = 2;  // out: FIFO control
inline constexpr uint32_t UART_EFR = 2;  // I/O: enhanced features, while LCR = UART_LCR_CONF_MODE_B
inline constexpr uint32_t UART_LCR = 3;  // out: line control
inline constexpr uint32_t UART_MCR = 4;  // out: modem control
inline constexpr uint32_t UART_LSR = 5;  // in:  line status
inline constexpr uint32_t UART_ICR = 5;  // out: data port of the indexed control registers
inline constexpr uint32_t UART_MSR = 6;  // in:  modem status (never touched by this program)
inline constexpr uint32_t UART_SCR = 7;  // I/O: scratch pad; index of the indexed control registers

// FCR bits.
inline constexpr uint8_t UART_FCR_ENABLE_FIFO = 0x01;
inline constexpr uint8_t UART_FCR_CLEAR_RCVR = 0x02;
inline constexpr uint8_t UART_FCR_CLEAR_XMIT = 0x04;
// Written while LCR has DLAB set: the deep FIFOs (128 bytes on the 950).
inline constexpr uint8_t UART_FCR7_64BYTE = 0x20;

// LCR values and bits.
inline constexpr uint8_t UART_LCR_WLEN8 = 0x03;  // 8 data bits; no parity, 1 stop bit (bits 2..5 = 0)
inline constexpr uint8_t UART_LCR_DLAB = 0x80;   // divisor latch access
inline constexpr uint8_t UART_LCR_CONF_MODE_B = 0xBF;  // the enhanced register bank (EFR)

// MCR bits.
inline constexpr uint8_t UART_MCR_RTS = 0x02;

// LSR bits.
inline constexpr uint8_t UART_LSR_DR = 0x01;    // a received byte waits
inline constexpr uint8_t UART_LSR_THRE = 0x20;  // transmit holding register (FIFO) empty
inline constexpr uint8_t UART_LSR_TEMT = 0x40;  // transmitter completely empty

// EFR bits.
inline constexpr uint8_t UART_EFR_ECB = 0x10;  // enhanced mode
inline constexpr uint8_t UART_EFR_RTS = 0x40;  // automatic RTS flow control
inline constexpr uint8_t UART_EFR_CTS = 0x80;  // automatic CTS flow control

// Indexed control registers: the index goes to UART_SCR, the value to UART_ICR.
inline constexpr uint8_t UART_ACR = 0x00;  // additional control
inline constexpr uint8_t UART_FCL = 0x06;  // flow control low trigger level
inline constexpr uint8_t UART_FCH = 0x07;  // flow control high trigger level

// ACR bits.
inline constexpr uint8_t UART_ACR_TLENB = 0x20;  // the 950 trigger levels (FCL, FCH, ...) are in force

// Distance of two UART registers in the BAR05 window.
inline constexpr uint32_t kKrokRegistru = 4;

constexpr uint32_t Offset(uint32_t registr) { return registr * kKrokRegistru; }

// One byte access of UART register `registr` in the window.
inline void Zapis(const OknoRegistru& baze, uint32_t registr, uint8_t hodnota) {
    ZapisBajt(baze, Offset(registr), hodnota);
}
inline uint8_t Cti(const OknoRegistru& baze, uint32_t registr) { return CtiBajt(baze, Offset(registr)); }

}  // namespace uart950

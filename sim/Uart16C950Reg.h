// Register map of the bridge's 16C950-compatible UART as the simulated card presents it
// in the BAR05 window. Names as Linux's serial_reg.h spells them. The bridge puts
// register n at byte offset 4 * n; that scaling happens here and nowhere else, so the
// offsets below are byte offsets of the window. Indexed control registers (reached
// through SPR and ICR) are indices, not offsets, and are not scaled.
//
// The map is the simulator's own, kept apart from the program's (link/Uart950Registry.h)
// on purpose: a wrong register in the program is not mirrored by the model, it shows as
// an access the model records as unknown. Both keep serial_reg.h's names, but the
// shapes differ: the program's UART_LCR is the register number 3, which its UART scales
// to the byte offset; here UART_LCR is the byte offset 12 of the window. The two are
// never included together (they live in different namespaces as well).
#pragma once

#include <cstdint>

namespace sim::uart950 {

inline constexpr uint32_t UART_KROK = 4;  // bytes between two UART registers
constexpr uint32_t Registr(uint32_t n) { return n * UART_KROK; }

// Normal bank (LCR != 0xBF).
inline constexpr uint32_t UART_RX = Registr(0);   // in: receive buffer (DLAB = 0)
inline constexpr uint32_t UART_TX = Registr(0);   // out: transmit buffer (DLAB = 0)
inline constexpr uint32_t UART_DLL = Registr(0);  // divisor latch low (DLAB = 1)
inline constexpr uint32_t UART_IER = Registr(1);  // interrupt enable (DLAB = 0)
inline constexpr uint32_t UART_DLM = Registr(1);  // divisor latch high (DLAB = 1)
inline constexpr uint32_t UART_IIR = Registr(2);  // in: interrupt identification
inline constexpr uint32_t UART_FCR = Registr(2);  // out: FIFO control
inline constexpr uint32_t UART_LCR = Registr(3);  // line control
inline constexpr uint32_t UART_MCR = Registr(4);  // modem control
inline constexpr uint32_t UART_LSR = Registr(5);  // in: line status
inline constexpr uint32_t UART_ICR = Registr(5);  // out: indexed control register data port
inline constexpr uint32_t UART_MSR = Registr(6);  // in: modem status
inline constexpr uint32_t UART_SPR = Registr(7);  // scratch pad; index for ICR

// Enhanced bank (LCR = 0xBF).
inline constexpr uint32_t UART_EFR = Registr(2);
inline constexpr uint32_t UART_XON1 = Registr(4);
inline constexpr uint32_t UART_XON2 = Registr(5);
inline constexpr uint32_t UART_XOFF1 = Registr(6);
inline constexpr uint32_t UART_XOFF2 = Registr(7);

inline constexpr uint32_t UART_POCET_REGISTRU = 8;

// IER
inline constexpr uint8_t UART_IER_RDI = 0x01;
inline constexpr uint8_t UART_IER_THRI = 0x02;
inline constexpr uint8_t UART_IER_RLSI = 0x04;
inline constexpr uint8_t UART_IER_MSI = 0x08;

// IIR
inline constexpr uint8_t UART_IIR_NO_INT = 0x01;
inline constexpr uint8_t UART_IIR_THRI = 0x02;
inline constexpr uint8_t UART_IIR_RDI = 0x04;
inline constexpr uint8_t UART_IIR_RLSI = 0x06;
inline constexpr uint8_t UART_IIR_FIFO_ENABLED = 0xC0;

// FCR
inline constexpr uint8_t UART_FCR_ENABLE_FIFO = 0x01;
inline constexpr uint8_t UART_FCR_CLEAR_RCVR = 0x02;
inline constexpr uint8_t UART_FCR_CLEAR_XMIT = 0x04;
inline constexpr uint8_t UART_FCR_DMA_SELECT = 0x08;
// Linux's name for FCR bit 5. On the 950 it selects the 128-byte FIFOs, and only when
// written while LCR bit 7 is set.
inline constexpr uint8_t UART_FCR7_64BYTE = 0x20;
inline constexpr uint8_t UART_FCR_TRIGGER_MASK = 0xC0;

// LCR
inline constexpr uint8_t UART_LCR_WLEN_MASK = 0x03;
inline constexpr uint8_t UART_LCR_WLEN8 = 0x03;
inline constexpr uint8_t UART_LCR_STOP = 0x04;
inline constexpr uint8_t UART_LCR_PARITY = 0x08;
inline constexpr uint8_t UART_LCR_EPAR = 0x10;
inline constexpr uint8_t UART_LCR_SPAR = 0x20;
inline constexpr uint8_t UART_LCR_SBC = 0x40;
inline constexpr uint8_t UART_LCR_DLAB = 0x80;
inline constexpr uint8_t UART_LCR_CONF_MODE_B = 0xBF;

// MCR
inline constexpr uint8_t UART_MCR_DTR = 0x01;
inline constexpr uint8_t UART_MCR_RTS = 0x02;
inline constexpr uint8_t UART_MCR_OUT1 = 0x04;
inline constexpr uint8_t UART_MCR_OUT2 = 0x08;
inline constexpr uint8_t UART_MCR_LOOP = 0x10;
inline constexpr uint8_t UART_MCR_CLKSEL = 0x80;  // clock prescaler (CPR) in force
inline constexpr uint8_t UART_MCR_ENHANCED_MASK = 0xE0;  // writable only with EFR_ECB

// LSR
inline constexpr uint8_t UART_LSR_DR = 0x01;
inline constexpr uint8_t UART_LSR_OE = 0x02;
inline constexpr uint8_t UART_LSR_PE = 0x04;
inline constexpr uint8_t UART_LSR_FE = 0x08;
inline constexpr uint8_t UART_LSR_BI = 0x10;
inline constexpr uint8_t UART_LSR_THRE = 0x20;
inline constexpr uint8_t UART_LSR_TEMT = 0x40;
inline constexpr uint8_t UART_LSR_FIFOE = 0x80;

// MSR
inline constexpr uint8_t UART_MSR_CTS = 0x10;
inline constexpr uint8_t UART_MSR_DSR = 0x20;
inline constexpr uint8_t UART_MSR_RI = 0x40;
inline constexpr uint8_t UART_MSR_DCD = 0x80;

// EFR
inline constexpr uint8_t UART_EFR_ECB = 0x10;  // enhanced functions
inline constexpr uint8_t UART_EFR_SCD = 0x20;
inline constexpr uint8_t UART_EFR_RTS = 0x40;  // automatic RTS
inline constexpr uint8_t UART_EFR_CTS = 0x80;  // automatic CTS

// Indexed control registers (written through SPR + ICR).
inline constexpr uint8_t UART_ACR = 0x00;
inline constexpr uint8_t UART_CPR = 0x01;
inline constexpr uint8_t UART_TCR = 0x02;
inline constexpr uint8_t UART_CKS = 0x03;
inline constexpr uint8_t UART_TTL = 0x04;
inline constexpr uint8_t UART_RTL = 0x05;
inline constexpr uint8_t UART_FCL = 0x06;
inline constexpr uint8_t UART_FCH = 0x07;
inline constexpr uint8_t UART_ID1 = 0x08;
inline constexpr uint8_t UART_ID2 = 0x09;
inline constexpr uint8_t UART_ID3 = 0x0A;
inline constexpr uint8_t UART_REV = 0x0B;
inline constexpr uint8_t UART_CSR = 0x0C;  // channel software reset
inline constexpr uint8_t UART_NMR = 0x0D;

// ACR
inline constexpr uint8_t UART_ACR_RXDIS = 0x01;
inline constexpr uint8_t UART_ACR_TXDIS = 0x02;
inline constexpr uint8_t UART_ACR_DSRFC = 0x04;
inline constexpr uint8_t UART_ACR_TLENB = 0x20;  // 950 trigger levels (TTL, RTL, FCL, FCH)
inline constexpr uint8_t UART_ACR_ICRRD = 0x40;  // ICR readable at the LSR offset
inline constexpr uint8_t UART_ACR_ASREN = 0x80;

}  // namespace sim::uart950
